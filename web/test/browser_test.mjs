// The page in real browsers, in each engine that pupils' devices run (drive/engines.mjs): it is
// opened from disk and used as a pupil would, with a keyboard, on a phone's narrow screen, and by
// touch; served from a web host, it installs as an app and works offline; and framed in a class
// page of another site. Every behaviour runs in every engine that can show it; the tests of each
// concern are in a module of browser/, and this one file runs them all, so that each engine's
// browser starts once.
//
// Environment: RIDUCI_PAGE, the built page; RIDUCI_HELD_PAGE, the tests' copy whose module waits
// for them; RIDUCI_UNPARSABLE_PAGE, the tests' copy whose main script cannot parse; RIDUCI_APP,
// the folder for a web host, and RIDUCI_NEXT_APP the same at RIDUCI_NEXT_VERSION;
// RIDUCI_SCREENSHOT, where to save a picture of the page after two runs (where the engine can);
// RIDUCI_REFERENCES and RIDUCI_PICTURES, as support/references.mjs reads them; and the engines'
// programs, as drive/engines.mjs reads them.

import { after, before, describe } from "node:test";
import { FEATURES, featureModules } from "./browser/features.mjs";
import * as loading from "./browser/loading.mjs";
import { engines } from "../drive/engines.mjs";

// Making the references anew (test/tools/references.mjs) runs the tests that take them alone.
const anew = process.env.RIDUCI_REFERENCES === "new";
const features = await featureModules(anew ? ["states"] : FEATURES);

for (const engine of engines) {
  describe(engine.name, () => {
    const session = { engine, browser: null };
    before(async () => {
      session.browser = await engine.start();
    });
    after(async () => {
      await session.browser?.close();
    });
    for (const feature of features) {
      feature.register(session);
    }
  });
}

if (!anew) {
  loading.registerOnce(engines);
}
