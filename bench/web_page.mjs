// The W2-sized web page in the system's chromium: how long it takes to
// load, to filter by a search, and to show only the new files. Prints one
// line of seconds for bench/run; no target is asserted here.
//
//   node bench/web_page.mjs PAGE
//
// playwright-core comes from tests/web (npm ci there first); the browser
// is /usr/bin/chromium unless OQLST_CHROMIUM names another.

import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "..", "tests", "web", "package.json"));
const { chromium } = require("playwright-core");

const page_path = process.argv[2];
if (!page_path) {
  console.error("usage: node bench/web_page.mjs PAGE");
  process.exit(2);
}
// A page of 65,025 areas takes minutes where a test's takes seconds.
const timeout = 30 * 60 * 1000;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "oqlst-bench-chromium-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.OQLST_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  timeout,
  args: [
    "--disable-background-networking", "--disable-component-update",
    "--no-first-run", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
  ],
});
try {
  const page = await context.newPage();
  page.setDefaultTimeout(timeout);
  let started = performance.now();
  await page.goto("file://" + path.resolve(page_path), { waitUntil: "load", timeout });
  await page.waitForFunction(() => document.getElementById("count").textContent !== "");
  const load = (performance.now() - started) / 1000;
  started = performance.now();
  await page.fill("#q", "c017a");
  await page.waitForFunction(() => document.getElementById("count").textContent.endsWith("match"));
  const filter = (performance.now() - started) / 1000;
  const count = await page.locator("#count").textContent();
  console.log(`${load.toFixed(3)} ${filter.toFixed(3)} ${count}`);
} finally {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
