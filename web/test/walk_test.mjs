// The page along the paths pupils take (walk/walk.mjs), in each engine that pupils' devices run
// (drive/engines.mjs): fast-check's walks, each from a start a pupil has, of steps a pupil takes.
//
// Environment: RIDUCI_PAGE, the built page, and RIDUCI_MODULE_FILE, the module it embeds;
// RIDUCI_HELD_PAGE, the tests' copy whose module waits for them; RIDUCI_APP, the app's folder,
// and RIDUCI_NEXT_APP, the next release's, which fails to reach it; the engines' programs, as drive/engines.mjs reads them; RIDUCI_WALKS, how many walks (20 unless
// told), RIDUCI_WALK_STEPS, at most how many steps each (15), RIDUCI_WALK_SEED, where fast-check
// starts drawing (1 unless told), and RIDUCI_WALK_PATH and RIDUCI_WALK_REPLAY, a failed walk's
// path and replayPath as fast-check printed them, to run it again with its seed;
// RIDUCI_WALK_PICTURES, where the picture of the window at the step that broke a rule is left.

import { after, before, describe, test } from "node:test";
import { engines } from "../drive/engines.mjs";
import { walk, WALKS } from "./walk/walk.mjs";

for (const engine of engines) {
  describe(engine.name, () => {
    const session = { engine, browser: null };
    before(async () => {
      session.browser = await engine.start();
    });
    after(async () => {
      await session.browser?.close();
    });
    test(`the page keeps its rules along ${WALKS.walks} walks of up to ${WALKS.steps} steps`,
      { timeout: 60 * 60_000 }, (t) => walk(t, session));
  });
}
