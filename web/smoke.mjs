// Smoke test of the browser build in Debian's headless Chromium (SwiftShader's WebGL 2):
// loads the page, waits for the first frame, holds the pointer for a jump that scores, reads
// a pixel back, ends the run so the best score is stored, reloads and sees it survive.
//
//   node web/smoke.mjs [build-web] [--screenshot docs/web.png]
//
// Exit status: 0 passed, 1 failed, 77 skipped (no build, or no Chromium that starts).
// playwright-core only drives the browser found on PATH; it never downloads one.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const SKIP = 77;
const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const shotAt = args.indexOf("--screenshot");
const screenshot = shotAt >= 0 ? args.splice(shotAt, 2)[1] : null;
const root = path.resolve(args[0] || path.join(here, "..", "build-web"));

function say(line) { console.log(`web smoke: ${line}`); }
function skip(why) { say(`SKIPPED: ${why}`); process.exit(SKIP); }

for (const f of ["index.html", "tessaro.js", "tessaro.wasm", "tessaro.data"]) {
  if (!fs.existsSync(path.join(root, f))) skip(`no web build in ${root} (make web builds it)`);
}

function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch { /* not this one */ }
  }
  return null;
}
const executablePath = findChromium();
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch {
  skip("playwright-core is not installed (scripts/web-setup.sh runs npm ci in web/)");
}
if (!executablePath) skip("no chromium on PATH (scripts/web-setup.sh installs Debian's)");

// The page's files, served on the loopback address only.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const server = http.createServer((request, response) => {
  const name = new URL(request.url, "http://localhost").pathname;
  const file = path.join(root, path.normalize(name === "/" ? "/index.html" : name));
  if (!file.startsWith(root + path.sep)) { response.writeHead(403); response.end(); return; }
  fs.readFile(file, (error, bytes) => {
    if (error) { response.writeHead(404); response.end(); return; }
    response.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" });
    response.end(bytes);
  });
});
await new Promise((ready) => server.listen(0, "127.0.0.1", ready));
const base = `http://127.0.0.1:${server.address().port}/`;

const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tessaro-smoke-"));
const flags = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu",
  "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
let context;
try {
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath, headless: true, args: flags, viewport: { width: 405, height: 720 },
    timeout: 30000,
  });
} catch (error) {
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
  skip(`Chromium cannot start: ${String(error.message).split("\n")[0]}`);
}

const failures = [];
function check(ok, what) { say(`${ok ? "ok  " : "FAIL"} ${what}`); if (!ok) failures.push(what); }

const page = context.pages()[0] || (await context.newPage());
const errors = [];
page.on("pageerror", (e) => errors.push(e.message));
page.on("console", (m) => { if (/^tessaro:/.test(m.text())) say(`page: ${m.text()}`); });

const state = () => page.evaluate(() => (window.Module && Module.tessaro) || null);
async function untilFrame(frame, timeout = 60000) {
  await page.waitForFunction((n) => window.Module && Module.tessaro && Module.tessaro.frames >= n,
    frame, { timeout, polling: 20 });
}
async function load(url) {
  await page.goto(url);
  await untilFrame(1);
  return state();
}

try {
  // Each frame is 1/60 s of game time (?fixed): a hold lasts a number of frames, as a
  // person's hold lasts a time, whatever SwiftShader's frame rate.
  const url = `${base}?seed=1&fixed`;
  const first = await load(url);
  check(first.firstFrameMs < 3000, `first frame after ${first.firstFrameMs.toFixed(0)} ms (target 3000)`);
  const viewport = page.viewportSize();
  const at = { x: viewport.width / 2, y: viewport.height * 0.7 };

  // A first visit opens the tutorial, then the choice of difficulty and the day's reward in
  // front of the start screen. The keys go through the same buttons a tap would: Esc skips the
  // tutorial, Enter takes the highlighted difficulty (medium), collects the reward once its
  // flight is over, and presses Play.
  const key = async (name, settle = 40) => {
    const s = await state();
    await page.keyboard.press(name);
    await untilFrame(s.frames + settle);
  };
  await untilFrame(first.frames + 30);
  await key("Escape", 60);
  await key("Enter");
  await key("Enter", 120);
  await key("Enter");

  // Hold-and-release: the charge grows with the hold; one of these lengths lands on the next
  // block (the first ones are the likeliest). A miss ends the run: load the page again.
  let scored = 0;
  let held = 0;
  for (const frames of [32, 30, 34, 28, 36, 26, 40, 24, 44]) {
    let s = await state();
    await untilFrame(s.frames + 30);  // the scene has settled
    s = await state();
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await untilFrame(s.frames + frames);
    await page.mouse.up();
    s = await state();
    await untilFrame(s.frames + 150);  // the flight and the landing
    s = await state();
    if (s.score > 0) { scored = s.score; held = frames; break; }
    const again = await load(url);
    await untilFrame(again.frames + 30);
    await key("Enter");  // a returning player starts on the start screen
  }
  check(scored > 0, `a hold of ${held} frames jumped and scored ${scored}`);

  // A pixel of the frame, read by the game before the browser shows it.
  await page.evaluate(() => { Module.tessaro.pixel = null; Module.tessaro.wantPixel = [8, 8]; });
  await page.waitForFunction(() => Module.tessaro.pixel, null, { timeout: 10000 });
  const pixel = (await state()).pixel;
  check(pixel[3] === 255 && pixel[0] + pixel[1] + pixel[2] > 60,
    `pixel (8, 8) reads back rgba(${pixel.join(", ")}), drawn and opaque`);
  if (screenshot) {
    await page.screenshot({ path: screenshot });
    say(`screenshot ${screenshot}`);
  }

  // A hold far too long overshoots: the run ends and the best score is stored.
  let s = await state();
  await page.mouse.down();
  await untilFrame(s.frames + 240);
  await page.mouse.up();
  await page.waitForFunction((n) => Module.tessaro.best >= n, scored, { timeout: 60000 });
  const best = (await state()).best;
  // The store's copy to IndexedDB follows the frame of the write; wait until none is pending.
  await page.waitForFunction(() => Module.tessaroSync.count > 0 && !Module.tessaroSync.running &&
    !Module.tessaroSync.pending, null, { timeout: 20000 });
  const sync = await page.evaluate(() => Module.tessaroSync);
  say(`${sync.count} copies to IndexedDB, the last took ${sync.lastMs.toFixed(0)} ms, the longest ${sync.maxMs.toFixed(0)} ms`);
  check(sync.errors === 0, "every copy to IndexedDB succeeded");

  const again = await load(url);
  check(again.best === best && best >= scored, `after a reload the best score is ${again.best} (stored ${best})`);
  check(errors.length === 0, `no page errors${errors.length ? ": " + errors.join("; ") : ""}`);
} catch (error) {
  check(false, `the run stopped: ${String(error.message).split("\n")[0]}`);
} finally {
  await context.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
say(failures.length ? `${failures.length} failed` : "passed");
process.exit(failures.length ? 1 : 0);
