// Checks each SBOM named on the command line against CycloneDX's published JSON schema of its
// specVersion. It uses the strict validator of CycloneDX's own library, which bundles the schemas.
// It prints what is wrong with each SBOM that fails, and exits 1 if any does.
import { readFile } from "node:fs/promises";
import { Validation } from "@cyclonedx/cyclonedx-library";

let failed = false;
for (const path of process.argv.slice(2)) {
  const text = await readFile(path, "utf8");
  const errors = await new Validation.JsonStrictValidator(JSON.parse(text).specVersion).validate(text);
  if (errors === null) {
    console.log(`${path}: valid CycloneDX ${JSON.parse(text).specVersion}`);
  } else {
    console.log(`${path}: not valid:\n${JSON.stringify(errors, null, 2)}`);
    failed = true;
  }
}
process.exit(failed ? 1 : 0);
