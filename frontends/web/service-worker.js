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
  else if (data && data.keepFirstScreen) event.waitUntil(keepFirstScreen(event.source, data.keepFirstScreen));
});

// The first screen's pictures rasterised at a window's pixels, kept between
// visits (rasterising them costs the page's thread tens of milliseconds at a
// phone's 3 device pixels a CSS pixel). Read and decoded here, the page's
// thread is not needed while it starts. A copy serves while its picture is
// the file of this version it was drawn from (the same hash as this
// version's list gives it); the others are deleted.
const KEPT = "first-screen";  // { file, w, h, integrity (its picture's hash), image (a Blob) }, one per file
const HASHES = new Map(FILES.map(([path, integrity]) => [decodeURI(path), integrity]));
const pictureHash = (file) => HASHES.get("art/" + file);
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
const settled = (store) => new Promise((ok, no) => {
  store.transaction.oncomplete = ok;
  store.transaction.onerror = () => no(store.transaction.error);
});

// Every kept copy, whether it holds for this version, and the bytes of
// those that do: read from the moment the game's page is asked for.
const readKept = async () => {
  const records = await done((await keptStore("readonly")).getAll());
  return Promise.all(records.map(async (r) => {
    const holds = r.image instanceof Blob && r.integrity === pictureHash(r.file);
    return { ...r, holds, bytes: holds ? await r.image.arrayBuffer() : null };
  }));
};
let readAhead = null;  // the read of the page started last, until it has asked

// The kept copies that hold (of these files, when named) as a page takes
// them: [{ file, w, h, type, bytes }], each image's bytes in the message
// (read here ahead: handed a Blob, the page would read it while its thread
// is busy starting the game).
const held = (records, files) => records.filter((r) => r.holds && (!files || files.includes(r.file)))
  .map(({ file, w, h, image, bytes }) => ({ file, w, h, type: image.type, bytes }));

// The game's page is sent its kept copies as soon as it exists: while a
// page loads, a message from here reaches it tens of milliseconds after it
// is posted, and the page's own question (answered below, in case this one
// is lost) comes later still. The page takes the answer that comes first.
async function sendFirstScreen(clientId, read) {
  try {
    const [records, client] = await Promise.all([read, self.clients.get(clientId)]);
    if (client) client.postMessage({ keptFirstScreen: held(records) });
  } catch (e) {
    // said when the page asks
  }
}

// Answers { keptFirstScreen: [...] } with the kept copies of these files
// that hold, and deletes those that do not.
async function findFirstScreen(client, files) {
  try {
    const records = await (readAhead || readKept());
    readAhead = null;
    client.postMessage({ keptFirstScreen: held(records, files) });
    const gone = records.filter((r) => !r.holds);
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

// Keeps these copies ([{ file, w, h, image (a Blob) }]), each in place of its
// file's earlier one, and tells the page which it kept ({ keptFirstScreenAs: [{ file, w, h }] }).
async function keepFirstScreen(client, copies) {
  readAhead = null;
  try {
    const records = copies.map((c) => ({ ...c, integrity: pictureHash(c.file) })).filter((r) => r.integrity);
    const store = await keptStore("readwrite");
    for (const r of records) store.put(r);
    await settled(store);
    if (client) client.postMessage({ keptFirstScreenAs: records.map(({ file, w, h }) => ({ file, w, h })) });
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
  if (request.mode === "navigate" && path === "index.html") {
    readAhead = readKept();
    readAhead.catch(() => {});  // said once the page asks
    if (event.resultingClientId) event.waitUntil(sendFirstScreen(event.resultingClientId, readAhead));
  }
  event.respondWith((async () => {
    // Looked up by its path alone: the address's query (?speed=) does not make another file.
    const kept = await (await opened()).match(path);
    return kept || fetch(request);
  })());
});
