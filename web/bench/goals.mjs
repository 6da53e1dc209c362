// What the page is held to: its size as a web server sends it, gzipped, in bytes, which the
// built page's test fails above; and the times the bench reports, each as a ratio to a plain
// page's in the same run, which nothing fails on.
export const goals = { gzipped: 20_000, prompt: 1.1, answer: 1.2 };
