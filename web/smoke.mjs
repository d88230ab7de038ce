// Smoke test of the browser build in Debian's headless Chromium (SwiftShader's WebGL 2), served
// by scripts/serve-web.py as a player gets it (precompressed files, the service worker):
//
// - a desktop-like page played with the mouse and keys: the first frame, a jump that scores,
//   a pixel read back, the best score kept over a reload, the page installable, an offline
//   reload that plays, and the address's refusals shown on the page;
// - a phone page played with touches alone: no key hints, its buttons tapped, a jump held
//   with a finger, and the frame rate at the phone's density;
// - the canvas's shape on phones (both ways round), a small screen and desktop pages: the
//   buffer is the page's box times the device pixel ratio.
//
// `--tab-close N` runs the tab-close trial instead: a bot plays, and the tab is closed at once
// after a landing stored its run, N times; each time the page opened again must resume it.
//
//   node web/smoke.mjs [build-web] [--screenshot docs/web.png] [--tab-close 20]
//
// Exit status: 0 passed, 1 failed, 77 skipped (no build, no playwright-core, or no Chromium
// that starts). playwright-core only drives the browser found on PATH; it never downloads one.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const SKIP = 77;
const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
function option(name) {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : null;
}
const screenshot = option("--screenshot");
const tabCloseTrials = Number(option("--tab-close") || 0);
const root = path.resolve(args[0] || path.join(here, "..", "build-web"));

function say(line) { console.log(`web smoke: ${line}`); }
function skip(why) { say(`SKIPPED: ${why}`); process.exit(SKIP); }

for (const f of ["index.html", "tessaro.js", "tessaro.wasm", "tessaro.data", "sw.js"]) {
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
  skip("playwright-core is not installed: `make web-smoke` installs it from npm " +
    "(web/package-lock.json); the game builds and plays without it");
}
if (!executablePath) skip("no chromium on PATH (scripts/web-setup.sh installs Debian's)");

// The page's files as `make serve-web` serves them, on the loopback address and a free port.
const server = spawn("python3", [path.join(here, "..", "scripts", "serve-web.py"), "--dir", root,
  "--host", "127.0.0.1", "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
const base = await new Promise((resolve, reject) => {
  let out = "";
  server.stdout.on("data", (d) => {
    out += d;
    const m = out.match(/http:\/\/[^:]+:(\d+)\//);
    if (m) resolve(`http://127.0.0.1:${m[1]}/`);
  });
  server.on("exit", (code) => reject(new Error(`the page's server stopped (${code})`)));
});

const flags = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu",
  "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "tessaro-smoke-"));
const failures = [];
function check(ok, what) { say(`${ok ? "ok  " : "FAIL"} ${what}`); if (!ok) failures.push(what); }
function finish() {
  server.kill();
  fs.rmSync(userDataDir, { recursive: true, force: true });
  say(failures.length ? `${failures.length} failed` : "passed");
  process.exit(failures.length ? 1 : 0);
}

// --- Driving a page ----------------------------------------------------------------------------
const errors = [];
function watch(page) {
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => { if (/^tessaro:/.test(m.text())) say(`page: ${m.text()}`); });
  return page;
}
const state = (page) => page.evaluate(() => (window.Module && Module.tessaro) || null);
async function untilFrame(page, frame, timeout = 180000) {
  await page.waitForFunction((n) => window.Module && Module.tessaro && Module.tessaro.frames >= n,
    frame, { timeout, polling: 20 });
}
async function settle(page, frames) {
  const s = await state(page);
  await untilFrame(page, s.frames + frames);
}
async function load(page, url) {
  await page.goto(url);
  await untilFrame(page, 1);
  return state(page);
}
// The buttons a tap would press now, name -> centre in page pixels (the game tells).
async function buttons(page) {
  await page.evaluate(() => { Module.tessaro.buttons = null; Module.tessaro.wantButtons = true; });
  await page.waitForFunction(() => Module.tessaro.buttons, null, { timeout: 10000 });
  return (await state(page)).buttons;
}
async function tap(page, name, settleFrames = 40) {
  // A screen that is still flying in takes no taps yet: look again a little later.
  let on = await buttons(page);
  for (let tries = 0; !on[name] && tries < 15; tries++) {
    await settle(page, 20);
    on = await buttons(page);
  }
  if (!on[name]) throw new Error(`no ${name} to tap (on screen: ${Object.keys(on).join(", ")})`);
  await page.touchscreen.tap(on[name][0], on[name][1]);
  await settle(page, settleFrames);
}
// A hold of the pointer for a number of frames, by the mouse or by a finger (CDP's touch
// events, as a phone sends them).
async function hold(page, at, frames, finger) {
  const s = await state(page);
  if (finger) {
    await finger.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [at] });
  } else {
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
  }
  await untilFrame(page, s.frames + frames);
  if (finger) {
    await finger.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  } else {
    await page.mouse.up();
  }
}
// Hold-and-release until a jump lands on the next block and scores: the charge grows with the
// hold; one of these lengths lands (the first ones are the likeliest). A miss ends the run:
// `again` starts another.
async function jumpUntilScored(page, at, finger, again) {
  for (const frames of [32, 30, 34, 28, 36, 26, 40, 24, 44]) {
    await settle(page, 30);  // the scene has settled
    await hold(page, at, frames, finger);
    await settle(page, 150);  // the flight and the landing
    const s = await state(page);
    if (s.score > 0) return { score: s.score, frames };
    await again();
  }
  return { score: 0, frames: 0 };
}
const key = async (page, name, settleFrames = 40) => {
  await page.keyboard.press(name);
  await settle(page, settleFrames);
};

// --- A desktop-like page: mouse and keys, installable, offline --------------------------------
async function desktopPage() {
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath, headless: true, args: flags, viewport: { width: 405, height: 720 },
    timeout: 30000,
  });
  try {
    const page = watch(context.pages()[0] || (await context.newPage()));
    // Each frame is 1/60 s of game time (?fixed): a hold lasts a number of frames, as a
    // person's hold lasts a time, whatever SwiftShader's frame rate.
    const url = `${base}?seed=1&fixed`;
    const first = await load(page, url);
    check(first.firstFrameMs < 3000, `first frame after ${first.firstFrameMs.toFixed(0)} ms (target 3000)`);
    const viewport = page.viewportSize();
    const at = { x: viewport.width / 2, y: viewport.height * 0.7 };

    // A first visit opens the tutorial, then the choice of difficulty and the day's reward in
    // front of the start screen. The keys go through the same buttons a tap would: Esc skips
    // the tutorial, Enter takes the highlighted difficulty (medium), collects the reward once
    // its flight is over, and presses Play.
    await settle(page, 30);
    await key(page, "Escape", 60);
    await key(page, "Enter");
    await key(page, "Enter", 120);
    await key(page, "Enter");
    check((await state(page)).keyHints === true, "a page played with keys names its keys");

    const again = async () => {
      await load(page, url);
      await settle(page, 30);
      await key(page, "Enter");  // a returning player starts on the start screen
    };
    const { score: scored, frames: held } = await jumpUntilScored(page, at, null, again);
    check(scored > 0, `a hold of ${held} frames jumped and scored ${scored}`);

    // A pixel of the frame, read by the game before the browser shows it.
    await page.evaluate(() => { Module.tessaro.pixel = null; Module.tessaro.wantPixel = [8, 8]; });
    await page.waitForFunction(() => Module.tessaro.pixel, null, { timeout: 10000 });
    const pixel = (await state(page)).pixel;
    check(pixel[3] === 255 && pixel[0] + pixel[1] + pixel[2] > 60,
      `pixel (8, 8) reads back rgba(${pixel.join(", ")}), drawn and opaque`);
    if (screenshot) {
      await page.screenshot({ path: screenshot });
      say(`screenshot ${screenshot}`);
    }

    // A hold far too long overshoots: the run ends and the best score is stored.
    await hold(page, at, 240, null);
    await page.waitForFunction((n) => Module.tessaro.best >= n, scored, { timeout: 60000 });
    const best = (await state(page)).best;
    await page.waitForFunction(() => Module.tessaroSync.count > 0 && !Module.tessaroSync.running &&
      !Module.tessaroSync.pending, null, { timeout: 20000 });
    const sync = await page.evaluate(() => ({ idb: Module.tessaroSync, kept: Module.tessaroKeep }));
    say(`${sync.kept.count} writes kept at once (the longest took ${sync.kept.maxMs.toFixed(1)} ms); ` +
      `${sync.idb.count} copies to IndexedDB, the longest ${sync.idb.maxMs.toFixed(0)} ms`);
    check(sync.idb.errors === 0 && sync.kept.errors === 0, "every write was kept and copied");

    const reloaded = await load(page, url);
    check(reloaded.best === best && best >= scored, `after a reload the best score is ${reloaded.best} (stored ${best})`);

    // Installable: Chromium's own criteria (manifest, icons, service worker, secure origin).
    await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30000 });
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    check(installabilityErrors.length === 0, `installable${installabilityErrors.length ?
      ": " + installabilityErrors.map((e) => e.errorId).join(", ") : ""}`);

    // Offline after the first visit: the service worker's copy starts the page, and it plays.
    await context.setOffline(true);
    const offline = await load(page, url);
    await settle(page, 30);
    await key(page, "Enter");
    await hold(page, at, held, null);
    await settle(page, 150);
    const played = await state(page);
    check(offline.best === best && played.frames > offline.frames + 200,
      `offline, the page starts (best ${offline.best}) and plays (score ${played.score})`);
    await context.setOffline(false);

    // The address's parameters take the desktop's rules; a refusal is shown on the page.
    for (const [query, why] of [["frames=0", "--frames"], ["headless", "--frames"],
      ["headless&frames=-1", "--frames"], ["autoplay-skill=nan", "finite"], ["seed=-1", "--seed"],
      ["language=fr", "--language"]]) {
      await page.goto(`${base}?${query}`);
      await page.waitForFunction(() => window.Module && Module.tessaro && Module.tessaro.refusal,
        null, { timeout: 30000 });
      const shown = await page.evaluate(() => ({ refusal: Module.tessaro.refusal,
        status: getComputedStyle(document.getElementById("status")).display !== "none" ?
          document.getElementById("status").textContent : "" }));
      check(shown.refusal.includes(why) && shown.status.includes(shown.refusal),
        `?${query} is refused on the page: "${shown.refusal.split("\n")[0]}"`);
    }
    const chinese = await load(page, `${base}?language=zh&seed=2`);
    check(!chinese.refusal && chinese.frames >= 1, "?language=zh starts the game");
  } finally {
    await context.close();
  }
}

// --- Shapes and touch on a browser of fresh pages ----------------------------------------------
// The canvas's buffer on every shape, set on the page as a phone's turn or a window's resize
// sets it (Chromium's device emulation: the page's box and pixel ratio change in place).
async function canvasShapes(page, cdp) {
  // Viewport and device pixel ratio, each also turned the other way round.
  for (const [width, height, dpr] of [[393, 852, 3], [320, 568, 2], [1280, 800, 1],
    [2560, 1440, 1]]) {
    for (const [w, h] of [[width, height], [height, width]]) {
      await cdp.send("Emulation.setDeviceMetricsOverride", { width: w, height: h,
        deviceScaleFactor: dpr, mobile: dpr > 1 });
      await settle(page, 5);
      const seen = await page.evaluate(() => {
        const c = document.getElementById("canvas");
        return { box: [c.clientWidth, c.clientHeight], buffer: [c.width, c.height],
          ratio: devicePixelRatio, game: Module.tessaro };
      });
      const want = seen.box.map((v) => Math.round(v * seen.ratio));
      const ok = seen.ratio === dpr && seen.box[0] === w && seen.box[1] === h &&
        seen.buffer.every((v, i) => Math.abs(v - want[i]) <= 1) &&
        seen.game.pixels.every((v, i) => v === seen.buffer[i]) &&
        seen.game.screen.every((v, i) => v === seen.box[i]);
      check(ok, `${w}x${h} at ${dpr}x: buffer ${seen.buffer.join("x")} = box ` +
        `${seen.box.join("x")} x ${seen.ratio}; the world drawn at ${seen.game.world.join("x")}`);
    }
  }
  await cdp.send("Emulation.clearDeviceMetricsOverride");
}

async function touchPhone(browser) {
  const context = await browser.newContext({ viewport: { width: 393, height: 852 },
    deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  try {
    const page = watch(await context.newPage());
    const finger = await context.newCDPSession(page);
    const url = `${base}?seed=1&fixed`;
    await load(page, url);
    check((await state(page)).keyHints === false, "a touch phone names no keys before any input");
    await settle(page, 30);
    await tap(page, "SkipBtn", 60);
    await tap(page, "MediumButton");
    await settle(page, 80);  // the reward's flight
    await tap(page, "CollectButton");
    await tap(page, "PlayButton");
    const at = { x: 393 / 2, y: 852 * 0.7 };
    const again = async () => {
      await load(page, url);
      await settle(page, 30);
      await tap(page, "PlayButton");
    };
    const { score, frames } = await jumpUntilScored(page, at, finger, again);
    check(score > 0, `a finger held for ${frames} frames jumped and scored ${score}`);
    check((await state(page)).keyHints === false, "the touch player still reads no key hints");

    // The frame rate at the phone's full density, the world at the scale the frame time chose.
    await page.evaluate(() => { Module.tessaro.pixel = null; });
    await page.waitForTimeout(1000);
    const a = await page.evaluate(() => ({ draws: Module.tessaro.draws, at: performance.now() }));
    await page.waitForTimeout(4000);
    const b = await page.evaluate(() => ({ draws: Module.tessaro.draws, at: performance.now(),
      world: Module.tessaro.world, pixels: Module.tessaro.pixels }));
    const fps = (b.draws - a.draws) / ((b.at - a.at) / 1000);
    say(`393x852 at 3x: ${fps.toFixed(1)} frames a second, the world drawn at ` +
      `${b.world.join("x")} of ${b.pixels.join("x")} (target 25)`);

    await canvasShapes(page, finger);
  } finally {
    await context.close();
  }
}

// --- The tab-close trial -----------------------------------------------------------------------
async function tabClose(browser, trials) {
  const context = await browser.newContext({ viewport: { width: 270, height: 480 } });
  let kept = 0;
  try {
    for (let i = 1; i <= trials; i++) {
      // A bot plays from the stored run (or a new one); the tab is closed in the same moment the
      // page shows a landing's run stored.
      const started = Date.now();
      const page = watch(await context.newPage());
      const first = await load(page, `${base}?seed=${i}&autoplay&autoplay-skip-tutorial`);
      await page.waitForFunction((before) => Module.tessaro.saved > 0 &&
        Module.tessaro.saved !== before, first.saved, { timeout: 90000, polling: 5 });
      const closed = (await state(page)).saved;
      await page.close();
      const reopened = watch(await context.newPage());
      const back = await load(reopened, `${base}?seed=${i}`);
      if (back.saved === closed) kept++;
      say(`trial ${i}: closed with the run at ${closed} stored, found ${back.saved} ` +
        `(${((Date.now() - started) / 1000).toFixed(1)} s)`);
      await reopened.close();
    }
  } finally {
    await context.close();
  }
  check(kept === trials, `a tab closed at once after a landing kept it ${kept} of ${trials} times`);
}

try {
  if (!tabCloseTrials) await desktopPage();
  const browser = await chromium.launch({ executablePath, headless: true, args: flags, timeout: 30000 });
  try {
    if (tabCloseTrials) {
      await tabClose(browser, tabCloseTrials);
    } else {
      await touchPhone(browser);
    }
  } finally {
    await browser.close();
  }
  check(errors.length === 0, `no page errors${errors.length ? ": " + errors.join("; ") : ""}`);
} catch (error) {
  if (/Executable doesn't exist|Failed to launch|cannot open display/i.test(String(error.message)) &&
    failures.length === 0) {
    server.kill();
    skip(`Chromium cannot start: ${String(error.message).split("\n")[0]}`);
  }
  check(false, `the run stopped: ${String(error.message).split("\n")[0]}`);
}
finish();
