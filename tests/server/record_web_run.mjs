// Records a run in the browser build, for the native replay test of tests/server: the page is
// served by tessaro-server (the score service on the same origin), played in Debian's headless
// Chromium with the mouse at the browser's own frame times, and the run it posts when it ends is
// written to OUT/run.json as the service received it, with the service's answer, beside a copy
// of the game data it was played with (OUT/data), so that tuning the data later leaves the
// fixture as it was.
//
//   node tests/server/record_web_run.mjs BUILD BUILD_WEB OUT [--seed N]
//
// BUILD holds tessaro-server, BUILD_WEB the browser build (`make web`). Exit status: 0 written,
// 1 failed, 77 skipped (no playwright-core or no Chromium). playwright-core is the one
// web/package-lock.json pins (`make web-smoke` installs it); it never downloads a browser.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const SKIP = 77;
const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const seedAt = args.indexOf("--seed");
const seed = seedAt >= 0 ? Number(args.splice(seedAt, 2)[1]) : 7;
const [build, buildWeb, out] = args.map((a) => path.resolve(a));
if (!out) {
  console.error("usage: record_web_run.mjs BUILD BUILD_WEB OUT [--seed N]");
  process.exit(1);
}
const say = (line) => console.log(`record web run: ${line}`);
const skip = (why) => { say(`SKIPPED: ${why}`); process.exit(SKIP); };

let chromium;
try {
  ({ chromium } = createRequire(path.join(here, "..", "..", "web", "package.json"))("playwright-core"));
} catch {
  skip("playwright-core is not installed (make web-smoke installs it)");
}
let executablePath;
try {
  executablePath = execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"],
    { encoding: "utf8" }).trim();
} catch {
  skip("no chromium on PATH");
}

// Only the page's four files, as `make serve-world` serves them.
const site = fs.mkdtempSync(path.join(os.tmpdir(), "tessaro-web-run-"));
for (const f of ["index.html", "tessaro.js", "tessaro.wasm", "tessaro.data"]) {
  fs.copyFileSync(path.join(buildWeb, f), path.join(site, f));
}
const server = spawn(path.join(build, "tessaro-server"), ["--port", "0", "--web", site,
  "--data", path.join(here, "..", "..", "data"), "--database", path.join(site, "scores.db")],
{ stdio: ["ignore", "pipe", "inherit"] });
const base = await new Promise((resolve, reject) => {
  let text = "";
  server.stdout.on("data", (d) => {
    text += d;
    const m = text.match(/http:\/\/[^:]+:(\d+)\//);
    if (m) resolve(`http://127.0.0.1:${m[1]}/`);
  });
  server.on("exit", (code) => reject(new Error(`tessaro-server stopped (${code})`)));
});

const flags = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu",
  "--no-first-run", "--disable-background-networking", "--disable-component-update"];
if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
// However the page goes, the recording ends: ten minutes is many runs' worth.
setTimeout(() => { say("FAILED: no run was posted in ten minutes"); server.kill(); process.exit(1); },
  600000).unref();
const browser = await chromium.launch({ executablePath, headless: true, args: flags });
let status = 1;
try {
  const page = await browser.newPage({ viewport: { width: 405, height: 720 } });
  page.on("console", (m) => { if (/Score service/.test(m.text())) say(`page: ${m.text()}`); });
  const state = () => page.evaluate(() => (window.Module && Module.tessaro) || null);
  const untilFrame = (n) => page.waitForFunction((f) => window.Module && Module.tessaro &&
    Module.tessaro.frames >= f, n, { timeout: 180000, polling: 20 });
  const settle = async (frames) => untilFrame((await state()).frames + frames);
  const buttons = async () => {
    await page.evaluate(() => { Module.tessaro.buttons = null; Module.tessaro.wantButtons = true; });
    await page.waitForFunction(() => Module.tessaro.buttons, null, { timeout: 10000 });
    return (await state()).buttons;
  };
  const tap = async (name) => {
    let on = await buttons();
    for (let tries = 0; !on[name] && tries < 15; tries++) {
      await settle(20);
      on = await buttons();
    }
    if (!on[name]) throw new Error(`no ${name} (on screen: ${Object.keys(on).join(", ")})`);
    await page.mouse.click(on[name][0], on[name][1]);
    await settle(40);
  };
  const posted = new Promise((resolve) => {
    page.on("response", async (response) => {
      const request = response.request();
      if (request.method() === "POST" && new URL(request.url()).pathname === "/v1/runs") {
        resolve({ body: JSON.parse(request.postData()), status: response.status(),
          answer: await response.json() });
      }
    });
  });

  // The browser's own frame times: no ?fixed, so the record carries each step's length.
  await page.goto(`${base}?seed=${seed}`);
  await untilFrame(1);
  await settle(30);
  await tap("SkipBtn");
  await tap("MediumButton");
  await settle(120);  // the day's reward flies in
  await tap("CollectButton");
  // Signed in, the player's runs go to the world board.
  await tap("LeaderBoardButton");
  await settle(60);
  const onBoard = await buttons();
  if (onBoard.SignIn) await tap("SignIn");
  await settle(60);
  await tap("Close");
  await tap("PlayButton");

  // Jumps of a person's holds, in milliseconds, until one misses and the run ends.
  const viewport = page.viewportSize();
  const at = { x: viewport.width / 2, y: viewport.height * 0.7 };
  const holds = [520, 540, 500, 560, 480, 530, 510, 550, 490, 2000];
  let ended = null;
  const timeout = new Promise((resolve) => setTimeout(() => resolve(null), 240000));
  for (let i = 0; !ended; i++) {
    await settle(40);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.waitForTimeout(holds[Math.min(i, holds.length - 1)]);
    await page.mouse.up();
    await settle(120);
    const s = await state();
    const on = await buttons();
    say(`jump ${i + 1}: score ${s.score} at frame ${s.frames}; on screen ${Object.keys(on).join(", ")}`);
    // A met goal opens a continue screen, whose button asks for an ad break; a miss ends the
    // run, behind an ad break too. A break's card closes once its countdown is over.
    if (on.ContinueBtn) await tap("ContinueBtn");
    for (let tries = 0; tries < 40; tries++) {
      const now = await buttons();
      if (now.Close) await tap("Close");
      else if (!now.ContinueBtn && !Object.keys(now).some((b) => /Break|Ad/.test(b))) break;
      else await settle(30);
    }
    const after = await buttons();
    if (after.ReviveButton || after.RestartButton) {
      say(`the run is over (on screen ${Object.keys(after).join(", ")})`);
      ended = await Promise.race([posted, timeout]);
      break;
    }
    ended = await Promise.race([posted, new Promise((r) => setTimeout(() => r(null), 100))]);
    if (i > 40) ended = await Promise.race([posted, timeout]);
  }
  if (!ended) throw new Error("no run was posted");
  say(`the service answered ${ended.status} ${JSON.stringify(ended.answer)}`);
  fs.mkdirSync(path.join(out, "data"), { recursive: true });
  const data = path.join(here, "..", "..", "data");
  for (const f of fs.readdirSync(data)) fs.copyFileSync(path.join(data, f), path.join(out, "data", f));
  fs.writeFileSync(path.join(out, "run.json"), JSON.stringify({ seed, status: ended.status,
    answer: ended.answer, difficulty: ended.body.difficulty, score: ended.body.score,
    runId: ended.body.runId, record: ended.body.record }, null, 1) + "\n");
  say(`wrote ${out}`);
  status = ended.status === 201 ? 0 : 1;
} catch (error) {
  say(`FAILED: ${String(error.message).split("\n")[0]}`);
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(site, { recursive: true, force: true });
}
process.exit(status);
