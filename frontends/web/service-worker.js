"use strict";
// Keeps the whole game on the phone, so that it starts with no connection.
// The build (pack_site.mjs) writes the site's version (a hash of all its
// files) and the list of files with their hashes in place of the two marks
// below. One cache per version: installing fills a new cache whole, each
// file checked against its hash (a server half-way through an update fails
// the install, and the version already kept goes on); activating deletes
// every other version's cache; pages are then answered from the cache first.
const VERSION = "@KEYHOLE_VERSION@";
const FILES = [/*@KEYHOLE_FILES@*/];  // [path from the site's root, "sha256-..."]
const PREFIX = "keyhole-";
const CACHE = PREFIX + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(FILES.map(async ([path, integrity]) => {
        // "no-cache": the browser's HTTP cache may answer, but only after
        // the server says its copy is current (a 304), so nothing stale enters.
        const response = await fetch(new Request(path, { cache: "no-cache", integrity }));
        if (!response.ok) throw new Error(`${path}: ${response.status}`);
        await cache.put(path, response);
      }));
    } catch (e) {
      await caches.delete(CACHE);  // never half a version
      throw e;
    }
  })());
});

// A page that has not been played yet asks a new version to take over now
// (it reloads itself); otherwise the new version waits for the next start.
self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
  else if (event.data === "version" && event.source) event.source.postMessage({ version: VERSION });
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// This version's cache, opened once for all the requests it answers.
let cacheOpened = null;
const opened = () => (cacheOpened ??= caches.open(CACHE));

// The path of a request from the site's root, "" for the site itself.
function sitePath(url) {
  const scope = new URL(self.registration.scope);
  const u = new URL(url);
  if (u.origin !== scope.origin || !u.pathname.startsWith(scope.pathname)) return null;
  const path = decodeURIComponent(u.pathname.slice(scope.pathname.length));
  return path === "" || path.endsWith("/") ? path + "index.html" : path;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const path = sitePath(request.url);
  if (path === null) return;  // another site's address: the browser's own business
  event.respondWith((async () => {
    // Looked up by its path alone: the address's query (?speed=) does not make another file.
    const kept = await (await opened()).match(path);
    return kept || fetch(request);
  })());
});
