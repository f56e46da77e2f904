// Keeps the game for offline play: every file of the build is cached on install, then served
// from the cache first. A new build (a new version below, stamped by scripts/web.sh) replaces
// the cached copy and removes the old one.
"use strict";

const VERSION = "@BUILD_VERSION@";
const CACHE = "zombie-horde-" + VERSION;
const FILES = ["./", "index.html", "page.js", "page.css", "manifest.webmanifest", "icon.svg",
               "icon-192.png", "icon-512.png",
               "zombie-horde.js", "zombie-horde.wasm", "zombie-horde.data"];

self.addEventListener("install", event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(key => key.startsWith("zombie-horde-") && key !== CACHE)
                                  .map(key => caches.delete(key))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  // The page's own query (?autoplay, ?seed) does not make another copy of it.
  event.respondWith(caches.open(CACHE).then(cache =>
    cache.match(request, {ignoreSearch: true}).then(hit => hit || fetch(request))));
});
