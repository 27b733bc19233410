// The browser build on a phone (headless chromium with a phone's screen:
// 844 x 390 or 390 x 844 CSS pixels at 3 device pixels each, touch): played
// by taps to the first close-up, upright behind the turn screen with the
// clock held, started again with no connection, installable, and updated
// whole to a new build. Run after the web build: node tests/web/phone_test.mjs
import test, { after, before } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, appendFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createHash } from "node:crypto";
import { chromium } from "playwright-core";

import { serve } from "../../frontends/web/serve.mjs";
import { siteManifest, writeServiceWorker, compressSite } from "../../frontends/web/pack_site.mjs";
import { findChromium, launchChromium } from "./chromium.mjs";
import { repo, site } from "./game_module.mjs";

const SPEED = 4;
const SIDEWAYS = { width: 844, height: 390 };
const UPRIGHT = { width: 390, height: 844 };
const PHONE = { deviceScaleFactor: 3, hasTouch: true, isMobile: true };
// Where the screenshots of the last run are left for a look.
const SHOTS = process.env.KEYHOLE_PHONE_SHOTS || join(tmpdir(), "keyhole-phone-shots");

let server, url, browser;

before(async () => {
  mkdirSync(SHOTS, { recursive: true });
  ({ server, url } = await serve(site, 0));
  browser = await launchChromium(["--autoplay-policy=no-user-gesture-required"]);
});

after(async () => {
  await browser?.close();
  server?.close();
});

function watch(page) {
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") problems.push(`${m.text()} (${m.location().url})`); });
  page.on("response", (r) => { if (r.status() >= 400) problems.push(`${r.status()} ${r.url()}`); });
  return problems;
}

async function open(context, address = url) {
  const page = await context.newPage();
  const problems = watch(page);
  await page.goto(`${address}?speed=${SPEED}`);
  await page.evaluate(() => window.keyhole.ready);
  return { page, problems };
}

const phone = (viewport = SIDEWAYS) => browser.newContext({ viewport, ...PHONE });
const dump = (page) => page.evaluate(() => window.keyhole.dump());

async function waitFor(page, what, ok, ms = 15000) {
  const until = Date.now() + ms;
  for (;;) {
    const d = await dump(page);
    if (ok(d)) return d;
    if (Date.now() > until) throw new Error(`waited ${ms} ms for ${what}; last state: frame ${d?.frame} ${d?.label}`);
    await page.waitForTimeout(50);
  }
}

// A finger's tap at the centre of a clip.
async function tap(page, target) {
  const p = await page.evaluate((t) => window.keyhole.pagePoint(t), target);
  assert.ok(p, `${target} is on the stage`);
  await page.touchscreen.tap(p.x, p.y);
}

async function toFirstWall(page, seen = () => {}) {
  await waitFor(page, "the play page", (d) => d.label === "playpage" && d.input_enabled);
  await seen("the play page");
  await tap(page, "play_btn");
  await waitFor(page, "the instruction page", (d) => d.label === "instrcutionpage" && d.input_enabled);
  await seen("the instruction page");
  await tap(page, "next_btn");
  const d = await waitFor(page, "the first wall", (x) => x.label === "main" && x.input_enabled && x.Ads.once);
  await seen("the first wall");
  return d;
}

// Asks the page until the answer is true, through the page's own reloads.
async function eventually(page, what, fn, arg, ms = 20000) {
  const until = Date.now() + ms;
  for (;;) {
    try {
      if (await page.evaluate(fn, arg)) return;
    } catch {
      // the page is starting again
    }
    if (Date.now() > until) {
      const state = await page.evaluate(async () => {
        const reg = await navigator.serviceWorker.getRegistration();
        return { caches: await caches.keys(), active: reg?.active?.state, waiting: reg?.waiting?.state, installing: reg?.installing?.state };
      }).catch((e) => e.message);
      throw new Error(`waited ${ms} ms for ${what}; the service worker: ${JSON.stringify(state)}`);
    }
    await page.waitForTimeout(100);
  }
}

const pictures = (page) => page.evaluate(() => window.keyhole.drawn().filter((d) => d.t === "image").map((d) => d.src));

// Whether the page is wholly covered by the turn screen (what a finger or an eye meets at its corners and middle).
const turnCovers = (page) => page.evaluate(() => {
  const turn = document.getElementById("turn");
  const w = innerWidth, h = innerHeight;
  return [[2, 2], [w - 2, 2], [w / 2, h / 2], [2, h - 2], [w - 2, h - 2]]
    .every(([x, y]) => turn.contains(document.elementFromPoint(x, y)));
});

// The number of distinct colours in a screenshot, a few thousand pixels looked at.
async function colours(page, file) {
  const shot = await page.screenshot({ path: join(SHOTS, file) });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.naturalWidth, img.naturalHeight).getContext("2d");
    c.drawImage(img, 0, 0);
    const px = c.getImageData(0, 0, img.naturalWidth, img.naturalHeight).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 211) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, shot.toString("base64"));
}

// Waits until this page's service worker is in charge and has kept the whole
// site; resolves with the name of its cache.
async function keptOffline(page, expected) {
  return page.evaluate(async (count) => {
    await navigator.serviceWorker.ready;
    for (let i = 0; i < 400; ++i) {
      const names = await caches.keys();
      if (navigator.serviceWorker.controller && names.length === 1) {
        const kept = await (await caches.open(names[0])).keys();
        if (kept.length === count) return names[0];
      }
      await new Promise((ok) => setTimeout(ok, 50));
    }
    throw new Error(`the site was not kept: ${JSON.stringify(await caches.keys())}`);
  }, expected);
}

test("held sideways, taps lead to the first close-up, drawn at the screen's pixels, no words under 11 CSS px", async () => {
  const context = await phone();
  // What the page asks of the browser, recorded (headless chromium cannot lock a screen's orientation).
  await context.addInitScript(() => {
    window.asked = [];
    const full = Element.prototype.requestFullscreen;
    Element.prototype.requestFullscreen = function (options) {
      window.asked.push("fullscreen " + (options && options.navigationUI));
      return full.call(this, options);
    };
    screen.orientation.lock = (o) => {
      window.asked.push("lock " + o);
      return Promise.resolve();
    };
  });
  const { page, problems } = await open(context);
  const size = await page.evaluate(() => [document.getElementById("stage").width, document.getElementById("stage").height]);
  assert.deepEqual(size, [844 * 3, 390 * 3], "the canvas has the screen's pixels");
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display), "none");
  const smallest = {};
  await toFirstWall(page, async (where) => {
    smallest[where] = await page.evaluate(() => window.keyhole.smallestText());
  });
  assert.deepEqual(await page.evaluate(() => window.asked), ["fullscreen hide", "lock landscape"],
                   "the first tap asks once for full screen and landscape");
  assert.equal(await page.evaluate(() => window.keyhole.phone().fullScreen), true);
  const wall = await pictures(page);
  await tap(page, "holder/dor/d1");
  await page.waitForFunction((before) => window.keyhole.drawn().some((d) => d.t === "image" && d.src.includes("_cu_") && !before.includes(d.src)), wall);
  await page.evaluate(() => window.keyhole.pictures());
  smallest["the first close-up"] = await page.evaluate(() => window.keyhole.smallestText());
  assert.ok((await colours(page, "sideways-close-up.png")) > 40, "the close-up is drawn");
  for (const [where, px] of Object.entries(smallest)) {
    assert.ok(px >= 11 - 1e-6 && Number.isFinite(px), `the smallest words on ${where} are ${px} CSS px high`);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("upright, the turn screen covers the stage and the game holds; turned back, it goes on", async () => {
  const context = await phone();
  const { page, problems } = await open(context);
  await toFirstWall(page);
  await page.waitForTimeout(1200);
  await page.setViewportSize(UPRIGHT);
  await page.waitForFunction(() => window.keyhole.held() === true);
  assert.ok(await turnCovers(page), "the turn screen covers the page");
  assert.ok((await colours(page, "upright-turn.png")) > 40, "the turn screen is drawn, not words on black");
  assert.equal(await page.evaluate(() => document.querySelector("#turn h1").textContent), "Turn your phone");
  const held = await dump(page);
  assert.equal(held.active, false, "the game is sent to the background");
  assert.equal((await page.evaluate(() => JSON.parse(localStorage.getItem("hallkey4445")))).entries.lastFrame, 4, "and saved");
  assert.equal((await page.evaluate(() => window.keyhole.sound())).looping, "", "the music stops");
  await page.waitForTimeout(1500);
  const still = await dump(page);
  assert.deepEqual([still.Ads.timerunss, still.time_ms], [held.Ads.timerunss, held.time_ms], "the clock holds");
  // A tap on the turn screen reaches nothing in the game.
  await page.touchscreen.tap(195, 422);
  assert.equal((await dump(page)).label, "main");

  await page.setViewportSize(SIDEWAYS);
  await page.waitForFunction(() => window.keyhole.held() === false);
  assert.equal(await turnCovers(page), false);
  assert.equal((await dump(page)).active, true);
  await waitFor(page, "the clock to go on", (d) => d.Ads.timerunss > held.Ads.timerunss);
  assert.deepEqual(await page.evaluate(() => [document.getElementById("stage").width, document.getElementById("stage").height]),
                   [844 * 3, 390 * 3], "the canvas follows the screen back");
  assert.deepEqual(problems, []);
  await context.close();
});

test("started upright, the loader waits behind the turn screen until the phone is turned", async () => {
  const context = await phone(UPRIGHT);
  const { page, problems } = await open(context);
  assert.ok(await turnCovers(page));
  assert.equal(await page.evaluate(() => window.keyhole.held()), true);
  await page.waitForTimeout(1000);
  assert.equal((await dump(page)).time_ms, 0, "no game time passes");
  await page.setViewportSize(SIDEWAYS);
  await waitFor(page, "the loader to move", (d) => d.time_ms > 0);
  assert.ok((await colours(page, "sideways-loader.png")) > 40);
  assert.deepEqual(problems, []);
  await context.close();
});

// What a phone's gestures did to a page, each on a page of its own. Headless
// chromium performs a pinch (CDP's synthetic one, as a trackpad's), a wheel's
// scroll, a long press's menu (the secondary button) and a drag's selection;
// its touch taps neither zoom nor scroll, so double tap and pull to refresh
// are left to the CSS looked at below.
async function gestures(context, load) {
  const out = {};
  for (const gesture of ["pinch", "scroll", "menu", "select"]) {
    const page = await context.newPage();
    await load(page);
    await page.evaluate(() => {
      window.menus = 0;
      document.addEventListener("contextmenu", (e) => { if (!e.defaultPrevented) window.menus += 1; });
    });
    const { width, height } = page.viewportSize();
    if (gesture === "pinch") {
      const cdp = await context.newCDPSession(page);
      await cdp.send("Input.synthesizePinchGesture", { x: width / 2, y: height / 2, scaleFactor: 2.5, gestureSourceType: "mouse" });
      await cdp.detach();
      out.pinch = await page.evaluate(() => Math.round(visualViewport.scale * 10) / 10);
    } else if (gesture === "scroll") {
      await page.mouse.move(width / 2, height / 2);
      await page.mouse.wheel(0, 600);
      await page.waitForTimeout(300);
      out.scroll = await page.evaluate(() => scrollY + document.scrollingElement.scrollTop + visualViewport.offsetTop);
    } else if (gesture === "menu") {
      await page.mouse.click(width / 3, height / 2, { button: "right" });
      out.menu = await page.evaluate(() => window.menus);
    } else {
      await page.mouse.move(10, 10);
      await page.mouse.down();
      await page.mouse.move(width - 10, height - 10, { steps: 8 });
      await page.mouse.up();
      out.select = await page.evaluate(() => String(getSelection()).length);
    }
    await page.close();
  }
  return out;
}

test("a phone's gestures do not zoom, scroll, select or open a menu on the game, sideways or upright", async () => {
  // A page that lets them through: there the same gestures do zoom, scroll, select and open the menu.
  const plain = await phone();
  const loose = await gestures(plain, (page) => page.setContent(
    '<meta name="viewport" content="width=device-width, initial-scale=1"><p style="font-size:40px">' +
    "Words to select and a page to scroll. ".repeat(60) + "</p>"));
  await plain.close();
  assert.ok(loose.pinch > 1.2 && loose.scroll > 100 && loose.menu === 1 && loose.select > 20, JSON.stringify(loose));

  for (const viewport of [SIDEWAYS, UPRIGHT]) {
    const context = await phone(viewport);
    const problems = [];
    const seen = await gestures(context, async (page) => {
      problems.push(...watch(page));
      await page.goto(url);
      await page.evaluate(() => window.keyhole.ready);
    });
    assert.deepEqual(seen, { pinch: 1, scroll: 0, menu: 0, select: 0 }, `${viewport.width} x ${viewport.height}`);
    const page = await context.newPage();
    await page.goto(url);
    const css = await page.evaluate(() => ({
      touch: ["html", "body", "#stage", "#turn"].map((q) => getComputedStyle(document.querySelector(q)).touchAction),
      select: ["html", "body", "#stage", "#turn"].map((q) => getComputedStyle(document.querySelector(q)).userSelect),
      overscroll: ["html", "body"].map((q) => getComputedStyle(document.querySelector(q)).overscrollBehaviorY),
    }));
    // touch-action none: no double-tap zoom, pinch or pan; overscroll none: no pull to refresh or bounce.
    assert.deepEqual(css, { touch: Array(4).fill("none"), select: Array(4).fill("none"), overscroll: ["none", "none"] });
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test("with no connection the second start loads the game and continues the saved one", async () => {
  const context = await phone();
  const { page, problems } = await open(context);
  await keptOffline(page, siteManifest(site).files.length);
  await toFirstWall(page);
  await page.waitForTimeout(2500 / SPEED);
  await context.setOffline(true);
  await page.reload();
  await page.evaluate(() => window.keyhole.ready);
  assert.equal(await page.evaluate(() => navigator.onLine), false);
  await waitFor(page, "the play page", (d) => d.label === "playpage" && d.input_enabled);
  await tap(page, "loadbtn");
  const d = await waitFor(page, "the saved wall", (x) => x.frame === 4 && x.input_enabled);
  assert.equal(d.Ads.gametimeStart, true);
  await page.evaluate(() => window.keyhole.pictures());
  assert.ok((await colours(page, "offline-wall.png")) > 40, "the wall is drawn from the kept pictures");
  assert.deepEqual(problems, []);
  await context.close();
});

// The copies of the first screen's pictures kept between visits: [file, w, h, the hash of the picture drawn, type].
const keptCopies = (page) => page.evaluate(() => new Promise((ok, no) => {
  const q = indexedDB.open("keyhole-pictures", 1);
  q.onerror = () => no(q.error);
  q.onsuccess = () => {
    const all = q.result.transaction("first-screen").objectStore("first-screen").getAll();
    all.onerror = () => no(all.error);
    all.onsuccess = () => ok(all.result.map((r) => [r.file, r.w, r.h, r.integrity, r.image?.type]).sort());
    q.result.close();
  };
}));

// Waits until the first screen's three pictures are kept (and the page has been told so).
async function keptFirstScreen(page) {
  for (let i = 0; ; ++i) {
    const kept = await keptCopies(page);
    if (kept.length === 3 && (await page.evaluate(() => localStorage.getItem("keyhole-first-screen-kept")))) return kept;
    assert.ok(i < 100, `the first screen's copies are kept: ${JSON.stringify(kept)}`);
    await page.waitForTimeout(100);
  }
}

// A module slower than the worker's answer (a phone's repeat start, where the
// module's bytes come last): compiled as usual, handed over once the kept
// copies are decoded (or found missing) and the page has had a turn.
const slowModule = () => {
  const compile = WebAssembly.compileStreaming.bind(WebAssembly);
  WebAssembly.compileStreaming = (source) => compile(source).then(async (module) => {
    while (!window.keyholeKept) await new Promise((ok) => setTimeout(ok, 10));
    await window.keyholeKept.found;
    await new Promise((ok) => setTimeout(ok, 100));
    return module;
  });
};

// How the page's first frame came, whether it came after the module, and
// the loader's pictures the page fetched before it (none when kept copies serve).
const firstStart = (page) => page.evaluate(() => {
  const at = (name) => performance.getEntriesByName(name, "mark")[0]?.startTime ?? null;
  const fetched = performance.getEntriesByType("resource")
    .filter((r) => r.startTime < window.keyhole.firstFrame && /\/art\/ui\/loader_/.test(r.name)).map((r) => r.name.split("/").pop());
  return { how: window.keyhole.firstDrawn, aheadOfModule: at("keyhole:kept-drawn") !== null && at("keyhole:kept-drawn") < at("keyhole:module"), fetched };
});

test("the first screen's pictures rasterised on one start are drawn from kept copies on the next, before the module is ready; a copy of another version's picture is not", async () => {
  const context = await phone();
  await context.addInitScript(slowModule);
  let { page, problems } = await open(context);
  await keptOffline(page, siteManifest(site).files.length);
  assert.deepEqual(await page.evaluate(() => window.keyhole.keptPictures()), [], "a first visit rasterises");
  const hashes = new Map(siteManifest(site).files.map(([p, h]) => [decodeURI(p), h]));
  const card = ["ui/loader_card.svg", 844 * 3, 390 * 3, hashes.get("art/ui/loader_card.svg"), "image/webp"];
  const kept = await keptFirstScreen(page);
  assert.deepEqual(kept.map((k) => k[0]), ["ui/loader_bar.svg", "ui/loader_card.svg", "ui/loader_fill.svg"]);
  assert.deepEqual(kept[1], card, "kept at the screen's pixels, with the hash of the picture it was drawn from");
  await page.close();

  // The loader is drawn from the copies while the module loads, its pictures'
  // files not fetched, and the game's first frame (the same list) is not drawn again.
  ({ page, problems } = await open(context));
  assert.deepEqual((await page.evaluate(() => window.keyhole.keptPictures())).sort(), kept.map(([f, w, h]) => `${f} ${w}x${h}`));
  assert.deepEqual(await firstStart(page), { how: "kept", aheadOfModule: true, fetched: [] });
  assert.ok((await colours(page, "kept-first-screen.png")) > 20, "the first screen is drawn");
  // The card's copy as if drawn from another version of it: not drawn, and drawn again in its place.
  await page.evaluate(() => new Promise((ok, no) => {
    const q = indexedDB.open("keyhole-pictures", 1);
    q.onsuccess = () => {
      const store = q.result.transaction("first-screen", "readwrite").objectStore("first-screen");
      const get = store.get("ui/loader_card.svg");
      get.onsuccess = () => store.put({ ...get.result, integrity: "sha256-" + btoa("another version of the card") });
      store.transaction.oncomplete = ok;
      store.transaction.onerror = () => no(store.transaction.error);
    };
  }));
  await page.close();
  ({ page, problems } = await open(context));
  const others = kept.filter((k) => k[0] !== card[0]).map(([f, w, h]) => `${f} ${w}x${h}`);
  assert.deepEqual((await page.evaluate(() => window.keyhole.keptPictures())).sort(), others);
  const start = await firstStart(page);
  assert.notEqual(start.how, "kept", "not drawn ahead from the copies alone");
  assert.deepEqual(start.fetched, ["loader_card.svg"], "the card's file is fetched in its place (the page guessed it kept)");
  assert.ok((await colours(page, "kept-first-screen-card-again.png")) > 20, "the first screen is drawn, its card from its file");
  for (let i = 0; (await keptCopies(page))[1][3] !== card[3]; ++i) {
    assert.ok(i < 100, "the card's copy is drawn again");
    await page.waitForTimeout(100);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("a first list other than the one drawn ahead from kept copies is drawn; a continued game's loader is drawn ahead", async () => {
  // A page whose list differs from the game's own first list, as a page of
  // an older build would (its pictures the same).
  const work = mkdtempSync(join(tmpdir(), "keyhole-other-list-"));
  const copy = join(work, "site");
  cpSync(site, copy, { recursive: true });
  const html = readFileSync(join(copy, "index.html"), "utf8");
  const changed = html.replace('"text":"a room escape"', '"text":"a room escape, of old"');
  assert.notEqual(changed, html, "the page's list was changed");
  writeFileSync(join(copy, "index.html"), changed);
  writeServiceWorker(copy, join(repo, "frontends/web/service-worker.js"));
  compressSite(copy);
  const local = await serve(copy, 0);
  try {
    for (const [where, address, saved, how] of [["the page's list differs", local.url, false, "drawn"],
                                                ["a continued game's loader", url, true, "kept"]]) {
      const context = await phone();
      await context.addInitScript(slowModule);
      let { page, problems } = await open(context, address);
      await keptOffline(page, siteManifest(address === url ? site : copy).files.length);
      await keptFirstScreen(page);
      if (saved) {
        await toFirstWall(page);
        await page.evaluate(() => window.dispatchEvent(new Event("pagehide")));  // saved as a page leaving
        assert.ok(await page.evaluate(() => localStorage.getItem("hallkey4445")), "a game is saved");
      }
      await page.close();
      ({ page, problems } = await open(context, address));
      const start = await firstStart(page);
      assert.deepEqual([start.how, start.aheadOfModule], [how, true], where);
      const drawn = await page.evaluate(() => window.keyhole.drawn().filter((d) => d.t === "text").map((d) => d.text));
      assert.ok(drawn.includes("a room escape"), `${where}: the game's own list is on the screen: ${drawn}`);
      assert.ok((await colours(page, `first-screen-${how}.png`)) > 20, where);
      assert.deepEqual(problems, []);
      await context.close();
    }
  } finally {
    local.server.close();
    rmSync(work, { recursive: true, force: true });
  }
});

test("a worker that never answers for the kept copies holds up nothing: the game starts and rasterises them", async () => {
  const work = mkdtempSync(join(tmpdir(), "keyhole-silent-"));
  const copy = join(work, "site");
  cpSync(site, copy, { recursive: true });
  // The worker of this copy takes the page's question and never answers it
  // (nor sends the copies unasked).
  const template = join(work, "service-worker.js");
  const source = readFileSync(join(repo, "frontends/web/service-worker.js"), "utf8");
  const unasked = source.replace(/\n\s*else if \(data && data\.findFirstScreen[^\n]*/, "");
  const silent = unasked.replace(/\n\s*if \(event\.resultingClientId\) event\.waitUntil\(sendFirstScreen[^\n]*/, "");
  assert.notEqual(unasked, source, "the worker's answer was taken out");
  assert.notEqual(silent, unasked, "and its copies sent unasked");
  writeFileSync(template, silent);
  writeServiceWorker(copy, template);
  compressSite(copy);
  const local = await serve(copy, 0);
  const context = await phone();
  try {
    let { page, problems } = await open(context, local.url);
    await keptOffline(page, siteManifest(copy).files.length);
    await page.close();
    ({ page, problems } = await open(context, local.url));
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), "started from the kept site");
    assert.ok(await page.evaluate(() => window.keyhole.firstFrame !== null), "the first frame is drawn");
    assert.deepEqual(await page.evaluate(() => window.keyhole.keptPictures()), []);
    assert.ok((await colours(page, "silent-worker-first-screen.png")) > 20, "the first screen is drawn");
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    local.server.close();
    rmSync(work, { recursive: true, force: true });
  }
});

test("the browser accepts the manifest and the service worker: the game can be installed", async () => {
  // A profile of its own: a browser's private window installs nothing.
  const profile = mkdtempSync(join(tmpdir(), "keyhole-profile-"));
  const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
  const context = await chromium.launchPersistentContext(profile, { executablePath: findChromium(), headless: true, args,
                                                                     viewport: SIDEWAYS, ...PHONE });
  try {
    const page = await context.newPage();
    const problems = watch(page);
    await page.goto(url);
    await page.evaluate(() => window.keyhole.ready);
    await keptOffline(page, siteManifest(site).files.length);
    const cdp = await context.newCDPSession(page);
    const m = await cdp.send("Page.getAppManifest");
    assert.equal(m.url, `${url}manifest.webmanifest`);
    assert.deepEqual(m.errors, [], "the manifest parses without complaint");
    const manifest = JSON.parse(m.data);
    assert.deepEqual([manifest.name, manifest.short_name, manifest.display, manifest.orientation],
                     ["Keyhole", "Keyhole", "fullscreen", "landscape"]);
    const theme = await page.evaluate(() => document.querySelector('meta[name="theme-color"]').content);
    assert.equal(manifest.theme_color, theme);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, [], "installable");
    const worker = await page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return [reg.active.state, reg.scope, navigator.serviceWorker.controller.scriptURL];
    });
    assert.deepEqual(worker, ["activated", url, `${url}service-worker.js`]);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
});

// The hash of every file a cache keeps, as the build lists them.
function keptHashes(page, name) {
  return page.evaluate(async (n) => {
    const cache = await caches.open(n);
    const out = [];
    for (const req of await cache.keys()) {
      const body = await (await cache.match(req)).arrayBuffer();
      const hash = btoa(String.fromCharCode(...new Uint8Array(await crypto.subtle.digest("SHA-256", body))));
      out.push([new URL(req.url).pathname.slice(1), "sha256-" + hash]);
    }
    return out.sort((a, b) => (a[0] < b[0] ? -1 : 1));
  }, name);
}

const hashOf = (file) => "sha256-" + createHash("sha256").update(readFileSync(file)).digest("base64");

// Waits for the worker being installed now, or the next one, to settle.
const nextInstall = (page) => page.evaluate(async () => {
  const reg = await navigator.serviceWorker.getRegistration();
  const settled = (w) => new Promise((ok) => {
    const look = () => { if (["installed", "activated", "redundant"].includes(w.state)) ok(w.state); };
    w.addEventListener("statechange", look);
    look();
  });
  if (reg.installing) return settled(reg.installing);
  const found = new Promise((ok) => reg.addEventListener("updatefound", () => ok(settled(reg.installing)), { once: true }));
  reg.update().catch(() => {});
  return found;
});

test("a new build replaces the kept one whole at the next start; a build that arrives half-way replaces nothing", async () => {
  const work = mkdtempSync(join(tmpdir(), "keyhole-update-"));
  const copy = join(work, "site");
  cpSync(site, copy, { recursive: true });
  const local = await serve(copy, 0);
  const context = await phone();
  const template = join(repo, "frontends/web/service-worker.js");
  try {
    let { page, problems } = await open(context, local.url);
    const first = await keptOffline(page, siteManifest(copy).files.length);
    assert.equal(first, "keyhole-" + siteManifest(copy).version);

    // The next build: a page script and a picture changed.
    appendFileSync(join(copy, "page-paint.js"), "\n// the second build\n");
    const picture = "art/ui/loader_card.svg";
    writeFileSync(join(copy, picture), readFileSync(join(copy, picture), "utf8").replace("</svg>", "<g/></svg>"));
    const second = writeServiceWorker(copy, template).version;
    compressSite(copy);
    // The browser finds the new version on this start and keeps it whole
    // beside the one running (or, nothing played yet, the page may take it
    // at once); the next start runs the new version alone.
    await page.reload();
    await eventually(page, "the second build kept whole",
                     (name) => navigator.serviceWorker.getRegistration().then((r) => caches.keys().then((k) =>
                       (r && r.waiting && r.waiting.state === "installed") || (k.length === 1 && k[0] === name))),
                     "keyhole-" + second, 120000);
    await page.close();
    await new Promise((ok) => setTimeout(ok, 1000));  // the last page of the old version is gone
    ({ page, problems } = await open(context, local.url));
    await eventually(page, "the second build's cache alone, and the page started from it",
                     (name) => caches.keys().then((k) => k.length === 1 && k[0] === name && navigator.serviceWorker.controller &&
                                                         window.keyhole.firstFrame !== null),
                     "keyhole-" + second, 60000);
    assert.deepEqual(await keptHashes(page, "keyhole-" + second), siteManifest(copy).files.map(([p, h]) => [decodeURI(p), h]),
                     "every kept file is the new build's");
    assert.ok((await page.evaluate(() => fetch("page-paint.js").then((r) => r.text()))).endsWith("// the second build\n"));

    // A third build, but the server still sends one file of the second (an upload half done).
    const old = readFileSync(join(copy, "page-paint.js"));
    appendFileSync(join(copy, "page-paint.js"), "// the third build\n");
    writeFileSync(join(copy, "index.html"), readFileSync(join(copy, "index.html"), "utf8").replace("<title>", "<title data-third>"));
    writeServiceWorker(copy, template);
    compressSite(copy);
    const third = siteManifest(copy).files.find(([p]) => p === "page-paint.js")[1];
    writeFileSync(join(copy, "page-paint.js"), old);
    assert.notEqual(hashOf(join(copy, "page-paint.js")), third);
    assert.equal(await nextInstall(page), "redundant", "the new version is not installed");
    assert.deepEqual(await page.evaluate(() => caches.keys()), ["keyhole-" + second], "the second build's cache stays, alone");
    assert.deepEqual((await keptHashes(page, "keyhole-" + second)).length, siteManifest(copy).files.length);
    await page.reload();
    await page.evaluate(() => window.keyhole.ready);
    assert.equal(await page.evaluate(() => document.querySelector("title").hasAttribute("data-third")), false,
                 "the page still starts whole from the second build");
    // The worker's failed install is the browser's to report; nothing else goes wrong.
    assert.deepEqual(problems.filter((p) => !/integrity|service-worker\.js/i.test(p)), []);
  } finally {
    await context.close();
    local.server.close();
    rmSync(work, { recursive: true, force: true });
  }
});
