// The page's service worker: keeps the game's files, so that after the first visit the page
// starts and plays without a network. The build writes the files' version below; a new build
// is a new version, fetched whole while the old one keeps playing, and used from the next start.
const VERSION = "@VERSION@";
const FILES = ["./", "index.html", "tessaro.js", "tessaro.wasm", "tessaro.data",
  "manifest.webmanifest", "icon-192.png", "icon-512.png"];
const CACHE = "tessaro-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("tessaro-") && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The game's own files come from the cache (the page's address with any parameters is the
// page); anything else goes to the network as usual.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  const page = request.mode === "navigate";
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(page ? "index.html" : request, { ignoreSearch: page }).then((kept) =>
      kept || fetch(request))));
});
