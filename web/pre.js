// The page's half of the browser build, run before the game's main().
//
// Arguments come from the address (see below); ?fixed makes every frame 1/60 s of game time.
// Progress lives in IndexedDB: the data folder /tessaro is an IDBFS mount, filled from
// IndexedDB before main() starts and copied back after every committed write
// (Module.tessaroSyncStore, called by the game at the end of the frame); the store's files are
// also kept at once in localStorage (below).
(function () {
  var DATA = "/tessaro";
  // Every parameter goes to the game's own parser, which refuses what the desktop refuses
  // (and shows why on the page) and ignores names it does not know: ?seed=7&autoplay becomes
  // --seed=7 --autoplay. ?fixed is the page's own.
  var args = [];
  var query = new URLSearchParams(typeof location !== "undefined" ? location.search : "");
  query.forEach(function (value, name) {
    if (name === "fixed") return;
    args.push(value === "" ? "--" + name : "--" + name + "=" + value);
  });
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

  // Every committed write of the data folder is also kept at once in localStorage, which the
  // page writes before the call returns: a tab closed right after a landing keeps it, where a
  // copy to IndexedDB still running would be lost. The files are kept as text, one character a
  // byte; the log stays in IndexedDB alone (web: KeptAtOnce).
  var KEPT = "tessaro-file:";
  var KEPT_ALL = "tessaro-kept";  // set once every file is kept: the kept copies are the store
  function keptNames() {
    var names = [];
    for (var i = 0; i < localStorage.length; i++) {
      var key = localStorage.key(i);
      if (key.indexOf(KEPT) === 0) names.push(key.slice(KEPT.length));
    }
    return names;
  }
  function forgetAll() {
    keptNames().forEach(function (name) { localStorage.removeItem(KEPT + name); });
    localStorage.removeItem(KEPT_ALL);
  }
  function toText(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 0x8000) {
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    }
    return parts.join("");
  }
  function fromText(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  var keepStats = { count: 0, maxMs: 0, errors: 0 };
  Module.tessaroKeep = keepStats;
  function keep(name) {
    var start = performance.now();
    try {
      if (!localStorage.getItem(KEPT_ALL)) {
        // The first write since the kept copies began: keep the whole folder, so that the kept
        // copies alone are the store from now on.
        FS.readdir(DATA).forEach(function (file) {
          var path = DATA + "/" + file;
          if (file !== name && FS.isFile(FS.stat(path).mode) && !/\.log$/.test(file)) {
            localStorage.setItem(KEPT + file, toText(FS.readFile(path)));
          }
        });
        localStorage.setItem(KEPT_ALL, "1");
      }
      localStorage.setItem(KEPT + name, toText(FS.readFile(DATA + "/" + name)));
    } catch (err) {
      // Full, or no storage at all: IndexedDB's copy is the store again.
      keepStats.errors++;
      console.log("tessaro: could not keep " + name + " at once: " + err);
      try { forgetAll(); } catch (ignored) { /* no storage */ }
    }
    keepStats.count++;
    keepStats.maxMs = Math.max(keepStats.maxMs, performance.now() - start);
  }
  Module.tessaroKeepFile = keep;
  Module.tessaroForgetFile = function (name) {
    try { localStorage.removeItem(KEPT + name); } catch (ignored) { /* no storage */ }
  };
  // The kept copies, newer than anything in IndexedDB, replace the folder's files but the log.
  function restoreKept() {
    try {
      if (!localStorage.getItem(KEPT_ALL)) return;
      var names = keptNames();
      FS.readdir(DATA).forEach(function (file) {
        var path = DATA + "/" + file;
        if (FS.isFile(FS.stat(path).mode) && !/\.log$/.test(file) && names.indexOf(file) < 0) {
          FS.unlink(path);
        }
      });
      names.forEach(function (name) {
        FS.writeFile(DATA + "/" + name, fromText(localStorage.getItem(KEPT + name)));
      });
    } catch (err) {
      console.log("tessaro: the progress kept at once could not be read: " + err);
    }
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency("tessaro-store");
    FS.syncfs(true, function (err) {
      if (err) console.log("tessaro: stored progress could not be read: " + err);
      restoreKept();
      removeRunDependency("tessaro-store");
    });
  });
  // A page being hidden or left may be closed next: the log's copy goes to IndexedDB now.
  if (typeof addEventListener === "function") {
    var flush = function () { if (Module.calledRun) Module.tessaroSyncStore(); };
    addEventListener("pagehide", flush);
    addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") flush();
    });
  }
  // Audio starts muted in browsers; SDL's audio context resumes at the first touch, click or key.
  Module.print = Module.print || function (t) { console.log(t); };
  Module.printErr = Module.printErr || function (t) { console.warn(t); };
})();
