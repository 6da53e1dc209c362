// A reporter for Node's test runner (--test-reporter) that writes each test's end as a line of
// JSON: its file, its name, and "passed", "failed" or "skipped". A file that fails as a whole,
// before or after its tests, ends as a test named by the file's path.

const OUTCOME = { "test:pass": "passed", "test:fail": "failed" };

export default async function* outcomes(source) {
  for await (const { type, data } of source) {
    if (OUTCOME[type] && data.nesting === 0) {
      const outcome = data.skip !== undefined || data.todo !== undefined ? "skipped" : OUTCOME[type];
      yield `${JSON.stringify({ riduciTest: true, file: data.file, name: data.name, outcome })}\n`;
    }
  }
}
