// The browser build as a phone meets it, in headless chromium (844 x 390 CSS
// pixels at 3 device pixels, touch): the bytes it downloads as served
// (brotli or gzip), and the time to the first frame that takes input on a
// first visit (from the server) and on a repeat visit (from the service
// worker's cache), each over several visits: minimum, median and maximum.
//   node bench/web_bench.mjs [--site DIR] [--runs N]   (default build/web/site, 7 runs)
// Goals: at most 1 MB downloaded, 300 ms to the first frame on a first visit, 150 ms on a repeat.
// The first frame that takes input is the page's keyhole.firstFrame: the game
// has started, its first display list is drawn with its pictures, and the
// page listens for taps. Where the time went is shown from the page's marks.
// Each run is a browser with a new profile of its own on disk, as a phone's
// browser keeps one (an incognito-like context keeps no compiled code
// between pages): its first visit is a true first visit, its repeat visits
// find what that profile kept. The repeat shown is the second start; the
// third is shown as well, as later starts may find more kept.
import { readFileSync, statSync, existsSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";

import { serve } from "../frontends/web/serve.mjs";
import { siteManifest } from "../frontends/web/pack_site.mjs";
import { launchChromiumProfile } from "../tests/web/chromium.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const site = resolve(arg("--site", join(repo, "build/web/site")));
const runs = Math.max(1, Number(arg("--runs", 7)));
const GOALS = { bytes: 1_000_000, first: 300, repeat: 150 };

if (!existsSync(join(site, "service-worker.js"))) {
  console.error(`web_bench: ${site} is not a built site (no service-worker.js); build it first (scripts/web_build.sh)`);
  process.exit(1);
}

// What a player's browser downloads, file by file, as this server sends it
// to a browser that takes brotli: the smallest of the file and its copies.
function servedSize(file) {
  let best = statSync(file).size;
  for (const suffix of [".br", ".gz"]) {
    if (existsSync(file + suffix)) best = Math.min(best, statSync(file + suffix).size);
  }
  return best;
}
const kept = siteManifest(site).files.map(([p]) => decodeURI(p));
const keptBytes = kept.reduce((n, f) => n + servedSize(join(site, f)), 0);
const rawBytes = kept.reduce((n, f) => n + statSync(join(site, f)).size, 0);
const worker = servedSize(join(site, "service-worker.js"));

const { server, url } = await serve(site, 0);
// Bytes of bodies sent, counted as the server sends them.
let sent = 0;
server.on("request", (req, res) => {
  const end = res.end.bind(res);
  res.end = (body, ...rest) => {
    if (body && typeof body !== "function") sent += Buffer.byteLength(body);
    return end(body, ...rest);
  };
});

const samples = { first: [], repeat: [], later: [], firstBytes: [], repeatBytes: [] };
// Where each visit's time went, from the page's marks (a site built before
// the page set them has none): [name, from mark, to mark].
const PHASES = [
  ["module ready (fetch, compile)", null, "keyhole:module"],
  ["first screen drawn ahead", "keyhole:module", "keyhole:first-screen"],
  ["the game's start (content, scene)", "keyhole:first-screen", "keyhole:started"],
  ["first screen's pictures", "keyhole:started", "keyhole:pictures"],
  ["first frame drawn", "keyhole:pictures", "keyhole:frame"],
  // The kept copies of the first screen's pictures (a repeat visit): the
  // worker's answer, their decoding, and the loader drawn from them while
  // the module is not ready yet.
  ["kept copies listed (from the start)", null, "keyhole:listed"],
  ["kept copies decoded", "keyhole:listed", "keyhole:found"],
  ["loader drawn ahead from kept copies", "keyhole:found", "keyhole:kept-drawn"],
];
const phases = { first: PHASES.map(() => []), repeat: PHASES.map(() => []), later: PHASES.map(() => []) };
// How each visit's first frame came (the page's keyhole.firstDrawn): drawn
// ahead from kept copies or from the pictures' files, or by the started game.
const drawnBy = { first: {}, repeat: {}, later: {} };

async function visit(context, kind) {
  const page = await context.newPage();
  await page.goto(url, { waitUntil: "commit" });
  await page.waitForFunction(() => window.keyhole && window.keyhole.firstFrame !== null, null, { timeout: 30000 });
  const { ms, marks, how } = await page.evaluate(() => ({
    ms: window.keyhole.firstFrame,
    how: window.keyhole.firstDrawn,
    marks: Object.fromEntries(performance.getEntriesByType("mark").map((m) => [m.name, m.startTime])),
  }));
  if (how) drawnBy[kind][how] = (drawnBy[kind][how] || 0) + 1;
  PHASES.forEach(([, from, to], i) => {
    if (to in marks && (from === null || from in marks)) phases[kind][i].push(marks[to] - (from === null ? 0 : marks[from]));
  });
  return { page, ms };
}

for (let i = 0; i < runs; ++i) {
  const profile = await launchChromiumProfile({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const context = profile.context;
  sent = 0;
  const first = await visit(context, "first");
  // The visit's downloads are over once the worker has kept the whole site.
  await first.page.evaluate(async (count) => {
    await navigator.serviceWorker.ready;
    for (;;) {
      const names = await caches.keys();
      if (navigator.serviceWorker.controller && names.length === 1 && (await (await caches.open(names[0])).keys()).length === count) return;
      await new Promise((ok) => setTimeout(ok, 50));
    }
  }, kept.length);
  samples.first.push(first.ms);
  samples.firstBytes.push(sent);
  await first.page.close();
  sent = 0;
  const repeat = await visit(context, "repeat");
  await repeat.page.waitForTimeout(500);  // the worker's look for a new version
  samples.repeat.push(repeat.ms);
  samples.repeatBytes.push(sent);
  await repeat.page.close();
  const later = await visit(context, "later");
  samples.later.push(later.ms);
  await later.page.close();
  await profile.close();
}
server.close();

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
};
const kb = (n) => (n / 1024).toFixed(1) + " KB";
const row = (name, xs, unit) => {
  const { min, median, max } = stats(xs);
  const f = unit === "ms" ? (n) => n.toFixed(0) + " ms" : kb;
  return `${name.padEnd(44)} min ${f(min).padStart(9)}   median ${f(median).padStart(9)}   max ${f(max).padStart(9)}`;
};
const met = (ok) => (ok ? "met" : "NOT met");
console.log(`site ${site}, ${runs} runs, headless chromium at 844 x 390 x 3, touch, a new profile on disk per run (as a phone's browser keeps one)`);
console.log(`the game as kept offline: ${kept.length} files, ${kb(rawBytes)}, ${kb(keptBytes)} as served ` +
            `(+ the service worker ${kb(worker)}) — goal ${kb(GOALS.bytes)}: ${met(keptBytes + worker <= GOALS.bytes)}`);
console.log(row("bytes served, first visit", samples.firstBytes, "bytes"));
console.log(row("bytes served, repeat visit", samples.repeatBytes, "bytes"));
console.log(row("first interactive frame, first", samples.first, "ms") +
            `   goal ${GOALS.first} ms (median): ${met(stats(samples.first).median <= GOALS.first)}`);
console.log(row("first interactive frame, repeat", samples.repeat, "ms") +
            `   goal ${GOALS.repeat} ms (median): ${met(stats(samples.repeat).median <= GOALS.repeat)}`);
console.log(row("first interactive frame, third start", samples.later, "ms"));
for (const kind of ["first", "repeat", "later"]) {
  const by = Object.entries(drawnBy[kind]).map(([how, n]) => `${how} ${n}`).join(", ");
  if (by) console.log(`  ${kind === "later" ? "third" : kind}: first frame drawn: ${by} (of ${runs})`);
  PHASES.forEach(([name], i) => {
    if (phases[kind][i].length) console.log(row(`  ${kind === "later" ? "third" : kind}: ${name}`, phases[kind][i], "ms"));
  });
}
