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
// A starting page asks for the copies of its first screen's pictures kept
// from an earlier visit, and gives the copies it rasterised itself.
self.addEventListener("message", (event) => {
  const data = event.data;
  if (data === "take-over") self.skipWaiting();
  else if (data === "version" && event.source) event.source.postMessage({ version: VERSION });
  else if (data && data.findFirstScreen && event.source) event.waitUntil(findFirstScreen(event.source, data.findFirstScreen));
  else if (data && data.keepFirstScreen) event.waitUntil(keepFirstScreen(data.keepFirstScreen));
});

// The first screen's pictures rasterised at a window's pixels, kept between
// visits (rasterising them costs the page's thread tens of milliseconds at a
// phone's 3 device pixels a CSS pixel). Read and decoded here, the page's
// thread is not needed while it starts. A copy serves while its picture is
// the file of this version it was drawn from; the others are deleted.
const KEPT = "first-screen";  // { file, w, h, source (the SVG's text), png (a Blob) }, one per file
const done = (q) => new Promise((ok, no) => {
  q.onsuccess = () => ok(q.result);
  q.onerror = () => no(q.error);
});
let keptOpened = null;
const keptStore = async (mode) => (await (keptOpened ??= new Promise((ok, no) => {
  const q = indexedDB.open("keyhole-pictures", 1);
  q.onupgradeneeded = () => q.result.createObjectStore(KEPT, { keyPath: "file" });
  q.onblocked = () => no(new Error("the store of pictures is held by another page"));
  done(q).then(ok, no);
}))).transaction(KEPT, mode).objectStore(KEPT);
const pictureText = async (file) => {
  const kept = await (await opened()).match("art/" + file);
  return kept ? kept.text() : null;
};
const settled = (store) => new Promise((ok, no) => {
  store.transaction.oncomplete = ok;
  store.transaction.onerror = () => no(store.transaction.error);
});

// Answers { keptFirstScreen: [{ file, w, h, png }] }, the kept copies of
// these files that hold, each PNG's bytes as an ArrayBuffer (a bitmap would
// cross to the page as every pixel, several times slower).
async function findFirstScreen(client, files) {
  let found = [];
  try {
    const records = await done((await keptStore("readonly")).getAll());
    const held = await Promise.all(records.map(async (r) => files.includes(r.file) && r.source === (await pictureText(r.file))));
    found = await Promise.all(records.filter((r, i) => held[i]).map(async ({ file, w, h, png }) => ({ file, w, h, png: await png.arrayBuffer() })));
    client.postMessage({ keptFirstScreen: found }, found.map((f) => f.png));
    const gone = records.filter((r, i) => !held[i]);
    if (gone.length) {
      const store = await keptStore("readwrite");
      for (const r of gone) store.delete(r.file);
      await settled(store);
    }
  } catch (e) {
    console.warn("keyhole: the first screen's kept pictures cannot be read: " + e.message);
    client.postMessage({ keptFirstScreen: [] });
  }
}

// Keeps these copies ([{ file, w, h, png }]), each in place of its file's earlier one.
async function keepFirstScreen(copies) {
  try {
    const records = await Promise.all(copies.map(async (c) => ({ ...c, source: await pictureText(c.file) })));
    const store = await keptStore("readwrite");
    for (const r of records) if (r.source !== null) store.put(r);
    await settled(store);
  } catch (e) {
    console.warn("keyhole: the first screen's pictures cannot be kept: " + e.message);
  }
}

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
