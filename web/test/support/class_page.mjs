// A class page, as a teacher makes one: the README's <iframe> pasted into a page of a learning
// platform, a site builder or a blog, which frames riduci from another site and often sandboxes
// what it frames.

import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { listenAfresh } from "./host.mjs";

// The code the README gives a teacher to paste, with riduci's address in it.
const README = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "README.md"), "utf8");
const PASTED = README.match(/```html\n([\s\S]*?)```/)[1];

// A class page that frames ADDRESS with the README's code, as the host's SANDBOX, if any, has it.
export function framing(address, sandbox) {
  const attribute = sandbox === null ? "" : ` sandbox="${sandbox}"`;
  const frame = PASTED.replace(/src="[^"]*"/, `src="${address}"`).replace("<iframe", `<iframe${attribute}`);
  return `<!DOCTYPE html><html lang="it"><meta charset="utf-8"><title>Classe 2B</title>
<h1>Matematica: le frazioni</h1>
${frame}`;
}

// That class page served on another site (localhost, where riduci's host is 127.0.0.1) for as
// long as the test T runs: its address.
export async function classPage(t, address, sandbox) {
  const page = framing(address, sandbox);
  const server = createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(page);
  });
  await listenAfresh(server);
  t.after(() => {
    server.closeAllConnections();
    server.close();
  });
  return `http://localhost:${server.address().port}/`;
}
