// The page's style uses only what the oldest browsers it supports have (package.json's
// browserslist), by caniuse's data, through doiuse. Where it uses more, a comment at the line
// says what those browsers do instead.

export default {
  plugins: ["stylelint-no-unsupported-browser-features"],
  rules: {
    "plugin/no-unsupported-browser-features": [true, { severity: "error" }],
  },
};
