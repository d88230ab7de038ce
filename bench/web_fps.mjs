// Frames a second of the browser build in Debian's headless Chromium (SwiftShader), the bot
// playing, on a phone-sized page at several device pixel ratios; and, beside it, of a page that
// only clears a canvas of the same size: the most the browser itself shows of such a canvas.
// Needs `make web` and playwright-core (`make web-smoke` installs it).
//
//   node bench/web_fps.mjs [build-web] [WxH@DPR ...]     (default 393x852@3 393x852@1)
import { execFileSync, spawn } from "node:child_process";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "..", "web", "package.json"));
const { chromium } = require("playwright-core");
const args = process.argv.slice(2);
const root = path.resolve(args[0] && !args[0].includes("@") ? args.shift() : path.join(here, "..", "build-web"));
const shapes = (args.length ? args : ["393x852@3", "393x852@1"]).map((a) => {
  const [size, dpr] = a.split("@");
  const [width, height] = size.split("x").map(Number);
  return { width, height, dpr: Number(dpr) };
});

const server = spawn("python3", [path.join(here, "..", "scripts", "serve-web.py"), "--dir", root,
  "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
const base = await new Promise((resolve) => server.stdout.on("data", (d) => {
  const m = String(d).match(/:(\d+)\//);
  if (m) resolve(`http://127.0.0.1:${m[1]}/`);
}));
const executablePath = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const flags = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu", "--no-first-run"];
if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
const browser = await chromium.launch({ executablePath, headless: true, args: flags });
try {
  for (const { width, height, dpr } of shapes) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: dpr,
      isMobile: dpr > 1, hasTouch: dpr > 1 });
    // First the plain page, alone in its context.
    const plain = await context.newPage();
    await plain.setContent(`<canvas id=c style="position:fixed;inset:0;width:100%;height:100%">
      </canvas><script>
      const c = document.getElementById("c");
      c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;
      const gl = c.getContext("webgl2", { antialias: false, depth: false, stencil: true });
      window.cleared = 0;
      (function f(t) {
        gl.clearColor((t % 1000) / 1000, 0.5, 0.5, 1); gl.clear(gl.COLOR_BUFFER_BIT);
        cleared++; requestAnimationFrame(f);
      })(0);</script>`);
    await plain.waitForTimeout(2000);
    const c0 = await plain.evaluate(() => [cleared, performance.now()]);
    await plain.waitForTimeout(5000);
    const c1 = await plain.evaluate(() => [cleared, performance.now()]);
    const ceiling = (c1[0] - c0[0]) / ((c1[1] - c0[1]) / 1000);
    await plain.close();
    const page = await context.newPage();
    await page.goto(`${base}?seed=1&autoplay&autoplay-skip-tutorial`);
    await page.waitForFunction(() => window.Module && Module.tessaro && Module.tessaro.frames > 0,
      null, { timeout: 60000 });
    // Through the first screens to the play itself (a score to show), then the scale settles.
    await page.waitForFunction(() => Module.tessaro.score > 0, null, { timeout: 240000 });
    await page.waitForTimeout(4000);
    const sample = () => page.evaluate(() => ({ draws: Module.tessaro.draws, at: performance.now(),
      world: Module.tessaro.world, pixels: Module.tessaro.pixels }));
    const a = await sample();
    await page.waitForTimeout(8000);
    const b = await sample();
    const fps = (b.draws - a.draws) / ((b.at - a.at) / 1000);
    console.log(`${width}x${height}@${dpr}: ${fps.toFixed(1)} frames a second, buffer ` +
      `${b.pixels.join("x")}, world ${b.world.join("x")}; a page that only clears it: ` +
      `${ceiling.toFixed(1)}`);
    await context.close();
  }
} finally {
  await browser.close();
  server.kill();
}
