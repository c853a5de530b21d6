// The web page of OQLST in a real browser: the system's chromium, driven
// by playwright-core, on the pages real runs write for the demo host, a
// fixture host of hostile and code page 437 listings with new files, and a
// host of 64 x 64 areas. Nothing is downloaded; the page may load nothing.
//
//   OQLST_BUILD=build node --test tests/web
//
// With OQLST_SCREENSHOT=PATH the demo page's picture is written there
// (tests/web/screenshot.sh makes docs/web-page.png with it).

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, "../..");
const build = path.resolve(source, process.env.OQLST_BUILD ?? "build");
const chromiumPath = process.env.OQLST_CHROMIUM ?? "/usr/bin/chromium";

let work;
let context;

// Lays out a home, lets `change` alter it, runs OQLST there without a
// terminal and returns the page's path.
function runHome(name, layout, change) {
  const home = path.join(work, name);
  layout(home);
  change?.(home);
  execFileSync(path.join(home, "OQLST"), [], {
    cwd: home,
    stdio: ["ignore", "ignore", "pipe"],
    timeout: 600_000,
  });
  return path.join(home, "www", "files.html");
}

function demoLayout(home) {
  execFileSync(path.join(build, "oqlst_demo_host"), [
    "layout", home, path.join(build, "OQLST"),
    path.join(source, "tools", "oqlst-zip"),
  ]);
  fs.mkdirSync(path.join(home, "www"));
}

function workloadLayout(conferences, areas) {
  return (home) => {
    execFileSync(path.join(build, "oqlst_workload"), [
      "layout", home, String(conferences), String(areas), "2048", "dos",
    ]);
    fs.copyFileSync(path.join(build, "OQLST"), path.join(home, "OQLST"));
    fs.chmodSync(path.join(home, "OQLST"), 0o755);
    fs.mkdirSync(path.join(home, "www"));
    fs.writeFileSync(path.join(home, "MASTER.INI"), "web-page = www/files.html\n");
  };
}

// A date `back` days before today in the listing's form, MM-DD-YY.
function listingDate(back) {
  const day = new Date();
  day.setDate(day.getDate() - back);
  const two = (n) => String(n).padStart(2, "0");
  return `${two(day.getMonth() + 1)}-${two(day.getDate())}-${two(day.getFullYear() % 100)}`;
}

// Code page 437 bytes and the characters the screen draws for them.
const cp437Bytes = Buffer.from([
  0xc9, 0xcd, 0xbb, 0x20, 0x82, 0x8a, 0x81, 0x94, 0xa4, 0x20, 0xb0, 0xb1, 0xb2,
  0xdb, 0x20, 0x01, 0x02, 0x03, 0x1b, 0x09, 0x7f, 0x00, 0xe1, 0xe3, 0xfb,
]);
const cp437Text = "╔═╗ éèüöñ ░▒▓█ ☺☻♥←○⌂ ßπ√";

const hostileText =
  "</pre><script>alert(1)</script>\r\n" +
  "EVIL.ZIP  10 01-01-94 <img src=x onerror=alert(2)> & fish\r\n" +
  "<iframe src=\"http://example.com/\"></iframe>\r\n";

function fixtureChange(home) {
  const files = path.join(home, "drive_c", "files");
  fs.writeFileSync(path.join(files, "ham", "log.lst"), Buffer.concat([
    cp437Bytes, Buffer.from("\r\n\x1b[1;33mLOGBOOK.ZIP  1234 05-05-94 Log\x1b[0m\r\n\x1a"),
  ]));
  fs.writeFileSync(path.join(files, "prog", "c.lst"), Buffer.concat([
    Buffer.from(hostileText, "latin1"), Buffer.from([0x41, 0x00, 0x42, 0x1b, 0x43, 0x0d, 0x0a]),
  ]));
  fs.writeFileSync(path.join(files, "main", "newup.lst"),
    `TODAY.ZIP     1024 ${listingDate(0)} Today's upload\r\n` +
    `                    | with a second line\r\n` +
    `WEEK.ZIP      2048 ${listingDate(7)} Seven days back\r\n` +
    `OLDER.ZIP     4096 ${listingDate(8)} Eight days back\r\n` +
    `LATER.ZIP      512 ${listingDate(-1)} Dated tomorrow\r\n`);
  fs.writeFileSync(path.join(home, "MASTER.INI"),
    "web-page = www/files.html\nnew-files = 7\n");
}

// Opens the page in a new tab and records what must not happen there.
async function open(file) {
  const page = await context.newPage();
  const seen = { errors: [], requests: [], dialogs: [] };
  page.on("console", (message) => {
    if (message.type() === "error") seen.errors.push(message.text());
  });
  page.on("pageerror", (error) => seen.errors.push(String(error)));
  page.on("dialog", (dialog) => {
    seen.dialogs.push(dialog.message());
    dialog.dismiss();
  });
  const url = "file://" + file;
  page.on("request", (request) => {
    if (request.url() !== url) seen.requests.push(request.url());
  });
  const started = performance.now();
  await page.goto(url, { waitUntil: "load", timeout: 600_000 });
  seen.loadMs = performance.now() - started;
  return { page, seen };
}

// The text of each file line that is shown (a file line and its
// continuation lines), in order.
function shownFileLines(page) {
  return page.$$eval("pre .f", (lines) =>
    lines.filter((line) => line.getClientRects().length > 0)
         .map((line) => line.textContent));
}
function allFileLines(page) {
  return page.$$eval("pre .f", (lines) => lines.map((line) => line.textContent));
}

let demoPage, fixturePage, bigPage;

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), "oqlst-web-"));
  demoPage = runHome("demo", demoLayout, (home) =>
    fs.writeFileSync(path.join(home, "MASTER.INI"), "web-page = www/files.html\n"));
  fixturePage = runHome("fixture", demoLayout, fixtureChange);
  bigPage = runHome("w64", workloadLayout(64, 64));
  context = await chromium.launchPersistentContext(
    fs.mkdtempSync(path.join(os.tmpdir(), "oqlst-chromium-")), {
      executablePath: chromiumPath,
      headless: true,
      args: [
        "--disable-background-networking", "--disable-component-update",
        "--no-first-run", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
      ],
      viewport: { width: 1000, height: 760 },
    });
});

after(async () => {
  await context?.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

test("the demo page loads with no error and no request", async () => {
  const { page, seen } = await open(demoPage);
  assert.deepEqual(seen.errors, []);
  assert.deepEqual(seen.requests, []);
  assert.equal(await page.locator("#count").textContent(), "13 files");
  console.log(`demo page: ${fs.statSync(demoPage).size} bytes, loaded in ${seen.loadMs.toFixed(0)} ms`);
  if (process.env.OQLST_SCREENSHOT) {
    await page.screenshot({ path: process.env.OQLST_SCREENSHOT, fullPage: false });
  }
  await page.close();
});

test("the contents come first and each link reaches its area", async () => {
  const { page } = await open(demoPage);
  const first = await page.locator("nav").boundingBox();
  const listing = await page.locator("section.conf").first().boundingBox();
  assert.ok(first.y < listing.y, "the contents are shown above the listings");
  const links = await page.$$eval("nav a", (as) => as.map((a) => a.getAttribute("href")));
  assert.equal(links.length, 3 + 7);  // three conferences, seven areas
  for (const href of links) {
    await page.click(`nav a[href="${href}"]`);
    assert.equal(new URL(page.url()).hash, href);
    const inView = await page.$eval(href, (target) => {
      const box = target.getBoundingClientRect();
      return box.top >= -1 && box.top < window.innerHeight;
    });
    assert.ok(inView, `${href} is scrolled into view`);
    await page.evaluate(() => window.scrollTo(0, 0));
  }
  await page.close();
});

test("the search leaves exactly the matching file lines and counts them", async () => {
  const { page } = await open(demoPage);
  const all = await allFileLines(page);
  for (const term of ["zip", "DOOR", "games in c", "sample", "no such file"]) {
    await page.fill("#q", term);
    const expected = all.filter((text) => text.toLowerCase().includes(term.toLowerCase()));
    assert.deepEqual(await shownFileLines(page), expected, term);
    assert.equal(await page.locator("#count").textContent(),
      `${expected.length} of ${all.length} files match`);
    // No text line is left between them.
    assert.equal(await page.$$eval("pre .t", (ts) =>
      ts.filter((t) => t.getClientRects().length > 0).length), 0);
  }
  // A continuation line comes with its file line.
  await page.fill("#q", "sample doors");
  assert.deepEqual((await shownFileLines(page)).map((t) => t.split(" ")[0]), ["DOORKIT2.ZIP"]);
  await page.fill("#q", "");
  assert.deepEqual(await shownFileLines(page), all);
  assert.equal(await page.locator("#count").textContent(), `${all.length} files`);
  await page.close();
});

test("the new-files control shows exactly the new lines", async () => {
  const { page, seen } = await open(fixturePage);
  assert.deepEqual(seen.errors, []);
  await page.check("#new");
  const shown = await shownFileLines(page);
  assert.deepEqual(shown.map((t) => t.split(" ")[0]), ["TODAY.ZIP", "WEEK.ZIP"]);
  assert.match(shown[0], /\| with a second line/);
  assert.equal(await page.locator("#count").textContent(),
    `2 of ${(await allFileLines(page)).length} files match`);
  // With a search too, both must hold.
  await page.fill("#q", "seven");
  assert.deepEqual((await shownFileLines(page)).map((t) => t.split(" ")[0]), ["WEEK.ZIP"]);
  await page.uncheck("#new");
  await page.fill("#q", "");
  assert.equal((await shownFileLines(page)).length, (await allFileLines(page)).length);
  await page.close();
});

test("code page 437 bytes are the screen's characters in the DOM", async () => {
  const { page } = await open(fixturePage);
  const log = await page.$$eval("section.area", (areas) =>
    areas.map((area) => area.querySelector("pre").textContent)
         .find((pre) => pre.includes("LOGBOOK")));
  const lines = log.split("\n");
  assert.equal(lines[0], cp437Text.replace("\u0000", " "));
  // The ANSI colours are left out, the final Ctrl-Z dropped.
  assert.equal(lines[1], "LOGBOOK.ZIP  1234 05-05-94 Log");
  assert.equal(lines[2], "");
  await page.close();
});

test("the hostile listing shows as text and runs nothing", async () => {
  const { page, seen } = await open(fixturePage);
  await page.waitForTimeout(300);
  assert.deepEqual(seen.dialogs, []);
  assert.deepEqual(seen.requests, []);
  assert.deepEqual(seen.errors, []);
  const pre = await page.$$eval("section.area pre", (pres) =>
    pres.map((p) => p.textContent).find((t) => t.includes("alert(1)")));
  assert.ok(pre.startsWith("</pre><script>alert(1)</script>\n"));
  assert.ok(pre.includes("<img src=x onerror=alert(2)> & fish\n"));
  assert.ok(pre.includes('<iframe src="http://example.com/"></iframe>\n'));
  assert.ok(pre.includes("A B\u2190C\n"));
  assert.equal(await page.locator("img, iframe").count(), 0);
  assert.equal(await page.locator("script").count(), 1);
  await page.close();
});

test("the page of a 64 x 64 host loads and filters", async () => {
  const { page, seen } = await open(bigPage);
  assert.deepEqual(seen.errors, []);
  const total = (await allFileLines(page)).length;
  const started = performance.now();
  await page.fill("#q", "c017a");
  const count = await page.locator("#count").textContent();
  const filterMs = performance.now() - started;
  // Conference 17's files: 64 areas of them.
  const shown = (await shownFileLines(page)).length;
  assert.ok(shown > 64, `${shown} shown`);
  assert.equal(count, `${shown} of ${total} files match`);
  console.log(`64 x 64 page: ${fs.statSync(bigPage).size} bytes, ${total} file lines, ` +
    `loaded in ${seen.loadMs.toFixed(0)} ms, filtered in ${filterMs.toFixed(0)} ms`);
  await page.close();
});
