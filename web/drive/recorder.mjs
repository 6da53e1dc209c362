// A script that records, inside the page, what went wrong there: its errors, its refused
// promises and its policy's violations, in window.riduciErrors, which tab.errors() reads back.
// Each engine puts it in every document before the page's own scripts where it can, and as soon
// as the page has loaded where it cannot; put in twice, it records once.
export const RECORDER = `(() => {
  if (window.riduciErrors) return;
  window.riduciErrors = [];
  addEventListener("error", (event) => riduciErrors.push(String(event.message)));
  addEventListener("unhandledrejection", (event) => riduciErrors.push(String(event.reason)));
  document.addEventListener("securitypolicyviolation", (event) =>
    riduciErrors.push(\`policy: \${event.violatedDirective} \${event.blockedURI}\`));
})()`;
