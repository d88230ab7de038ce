// The page's half of the browser build, run before the game's main().
//
// Arguments come from the address: ?seed=7&autoplay&frames=1200&headless become the desktop's
// --seed 7 --autoplay --frames 1200 --headless; ?fixed makes every frame 1/60 s of game time. Progress lives in IndexedDB: the data folder
// /tessaro is an IDBFS mount, filled from IndexedDB before main() starts and copied back after
// every committed write (Module.tessaroSyncStore, called by the game at the end of the frame).
(function () {
  var DATA = "/tessaro";
  var args = ["--data-dir", DATA];
  var query = new URLSearchParams(typeof location !== "undefined" ? location.search : "");
  var flags = ["autoplay", "autoplay-skip-tutorial", "headless"];
  var valued = ["seed", "frames", "autoplay-skill", "autoplay-difficulty"];
  flags.forEach(function (f) { if (query.has(f)) args.push("--" + f); });
  valued.forEach(function (v) { if (query.get(v)) args.push("--" + v, query.get(v)); });
  Module.arguments = args;
  Module.tessaroFixedStep = query.has("fixed");

  var stats = { count: 0, lastMs: 0, maxMs: 0, pending: false, running: false, errors: 0 };
  Module.tessaroSync = stats;
  function run() {
    stats.running = true;
    stats.pending = false;
    var start = performance.now();
    FS.syncfs(false, function (err) {
      stats.running = false;
      if (err) { stats.errors++; console.log("tessaro: could not store progress: " + err); }
      stats.count++;
      stats.lastMs = performance.now() - start;
      stats.maxMs = Math.max(stats.maxMs, stats.lastMs);
      if (stats.pending) run();
    });
  }
  Module.tessaroSyncStore = function () {
    if (stats.running) stats.pending = true; else run();
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency("tessaro-store");
    FS.syncfs(true, function (err) {
      if (err) console.log("tessaro: stored progress could not be read: " + err);
      removeRunDependency("tessaro-store");
    });
  });
  // Audio starts muted in browsers; SDL's audio context resumes at the first touch, click or key.
  Module.print = Module.print || function (t) { console.log(t); };
  Module.printErr = Module.printErr || function (t) { console.warn(t); };
})();
