// The page in a real browser (Debian's chromium, headless): real mouse
// clicks on the canvas play from the loader to the first wall, a page that
// went hidden is offered for continuing after a reload, and the keys reach
// the game. Run after the web build: node tests/web/browser_test.mjs
import test, { after, before } from "node:test";
import assert from "node:assert/strict";

import { serve } from "../../frontends/web/serve.mjs";
import { launchChromium } from "./chromium.mjs";
import { site } from "./game_module.mjs";

const SPEED = 4;  // game time runs four times faster: the loader takes under two seconds

let server, url, browser;

before(async () => {
  ({ server, url } = await serve(site, 0));
  browser = await launchChromium(["--autoplay-policy=no-user-gesture-required"]);
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A fresh page (its own storage) at a size that stretches the stage unevenly.
// waitUntil "domcontentloaded" for a page whose pictures are held back (they
// hold back the page's load event).
async function open(context, waitUntil = "load") {
  context = context || (await browser.newContext({ viewport: { width: 1000, height: 700 }, hasTouch: true }));
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  const said = [];
  page.on("console", (m) => {
    said.push(m.text());
    if (m.type() === "error") problems.push(`${m.text()} (${m.location().url})`);
  });
  page.on("response", (r) => { if (r.status() >= 400) problems.push(`${r.status()} ${r.url()}`); });
  await page.goto(`${url}?speed=${SPEED}`, { waitUntil });
  await page.evaluate(() => window.keyhole.ready);
  return { page, context, problems, said };
}

const dump = (page) => page.evaluate(() => window.keyhole.dump());

async function waitFor(page, what, ok, ms = 15000) {
  const until = Date.now() + ms;
  let d;
  for (;;) {
    d = await dump(page);
    if (ok(d)) return d;
    if (Date.now() > until) throw new Error(`waited ${ms} ms for ${what}; last state: frame ${d.frame} ${d.label}`);
    await page.waitForTimeout(50);
  }
}

// A real mouse click on the canvas at the centre of a clip.
async function clickOn(page, target) {
  const p = await page.evaluate((t) => window.keyhole.pagePoint(t), target);
  assert.ok(p, `${target} is on the stage`);
  await page.mouse.click(p.x, p.y);
}

function setVisibility(page, state) {
  return page.evaluate((s) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => s });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => s === "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  }, state);
}

async function toFirstWall(page) {
  await waitFor(page, "the play page", (d) => d.label === "playpage" && d.input_enabled);
  await clickOn(page, "play_btn");
  await waitFor(page, "the instruction page", (d) => d.label === "instrcutionpage" && d.input_enabled);
  await clickOn(page, "next_btn");
  return waitFor(page, "the first wall", (d) => d.label === "main" && d.input_enabled && d.Ads.once);
}

test("mouse clicks on the canvas lead from the loader to the first wall", async () => {
  const { page, context, problems } = await open();
  assert.equal((await dump(page)).frame, 1);
  // The canvas covers the whole window, in device pixels.
  const size = await page.evaluate(() => {
    const c = document.getElementById("stage");
    return [c.width, c.height, c.getBoundingClientRect().width, c.getBoundingClientRect().height];
  });
  assert.deepEqual(size, [1000, 700, 1000, 700]);
  const d = await toFirstWall(page);
  assert.equal(d.frame, 4);
  assert.equal(d.active, true);
  assert.equal(d.screen_on, true);
  // The wall is drawn: the picture has more than the black the canvas is cleared to.
  const colours = await page.evaluate(() => {
    const c = document.getElementById("stage");
    const px = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 97) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  });
  assert.ok(colours > 5, `${colours} colours on the wall`);
  assert.deepEqual(await page.evaluate(() => window.keyhole.sound()), { started: true, looping: "bgSound" },
                   "the first click starts the sound; the wall starts the music");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a page that went hidden saves, and after a reload continue is offered", async () => {
  const { page, context, problems } = await open();
  await toFirstWall(page);
  await page.waitForTimeout(2500 / SPEED);
  // Headless chromium keeps every page visible (another tab in front or a
  // minimised window change nothing), so the page is told it is hidden the
  // way the browser tells it: visibilityState and a visibilitychange event.
  await setVisibility(page, "hidden");
  const hidden = await dump(page);
  assert.equal(hidden.active, false);
  const saved = await page.evaluate(() => JSON.parse(localStorage.getItem("hallkey4445")));
  assert.equal(saved.entries.lastFrame, 4);
  assert.equal((await page.evaluate(() => window.keyhole.sound())).looping, "", "the music stops");
  const clock = hidden.Ads.timerunss;
  await page.waitForTimeout(1500);
  assert.equal((await dump(page)).Ads.timerunss, clock, "the game stands still while hidden");
  await setVisibility(page, "visible");
  assert.equal((await dump(page)).active, true);

  await page.reload();
  await page.evaluate(() => window.keyhole.ready);
  await waitFor(page, "the play page", (d) => d.label === "playpage" && d.input_enabled);
  await clickOn(page, "loadbtn");
  const d = await waitFor(page, "the saved wall", (x) => x.frame === 4);
  assert.equal(d.Ads.gametimeStart, true);
  assert.deepEqual(problems, []);
  await context.close();
});

test("Escape and the browser's back on the loader close the game", async () => {
  for (const how of ["Escape", "back"]) {
    const { page, context, problems } = await open();
    if (how === "Escape") await page.keyboard.press("Escape");
    else await page.evaluate(() => history.back());
    await waitFor(page, "the game to quit", (d) => d.quit);
    await page.waitForFunction(() => document.getElementById("notice").textContent.includes("Keyhole has closed"));
    assert.equal(new URL(page.url()).origin + "/", url, `${how}: the page stays`);
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test("a finger on the screen presses as the mouse does", async () => {
  const { page, context, problems } = await open();
  await waitFor(page, "the play page", (d) => d.label === "playpage" && d.input_enabled);
  const p = await page.evaluate(() => window.keyhole.pagePoint("play_btn"));
  await page.touchscreen.tap(p.x, p.y);
  await waitFor(page, "the instruction page", (d) => d.label === "instrcutionpage");
  assert.deepEqual(problems, []);
  await context.close();
});

test("the privacy link opens in a new tab that cannot reach back into the game", async () => {
  const { page, context, problems } = await open();
  // Nothing leaves the machine: the address is answered here.
  await context.route("https://keyhole-game.example/**", (r) => r.fulfill({ body: "privacy", contentType: "text/plain" }));
  await waitFor(page, "the play page", (d) => d.label === "playpage" && d.input_enabled);
  const opened = context.waitForEvent("page");
  await clickOn(page, "privacy_btn");
  const tab = await opened;
  await tab.waitForLoadState();
  assert.equal(tab.url(), "https://keyhole-game.example/privacy");
  assert.equal(await tab.evaluate(() => window.opener), null);
  assert.deepEqual((await dump(page)).opened, ["https://keyhole-game.example/privacy"]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the hint button opens the hint page served with the game in a new tab, at the first puzzle", async () => {
  const { page, context, problems } = await open();
  await toFirstWall(page);
  const opened = context.waitForEvent("page");
  await clickOn(page, "walk_btn");
  const tab = await opened;
  await tab.waitForLoadState();
  // A new game's next step serves the first puzzle: the page opens there.
  assert.equal(tab.url(), `${url}hints.html#next=1`);
  assert.equal(await tab.evaluate(() => window.opener), null);
  assert.deepEqual((await dump(page)).opened, ["hints.html#next=1"]);
  const shown = await tab.evaluate(() => ({
    puzzles: document.querySelectorAll("details.puzzle").length,
    open: [...document.querySelectorAll("details.puzzle[open]")].map((p) => p.id),
    steps: document.querySelectorAll("details.step[open]").length,
  }));
  assert.deepEqual(shown, { puzzles: 17, open: ["puzzle-1"], steps: 1 });
  // The game's fragment: the solved ones marked, the first still open unfolded.
  await tab.goto(`${url}hints.html#solved=1,4`);
  const marked = await tab.evaluate(() => ({
    solved: [...document.querySelectorAll("details.puzzle.solved")].map((p) => p.id),
    open: [...document.querySelectorAll("details.puzzle[open]")].map((p) => p.id),
  }));
  assert.deepEqual(marked, { solved: ["puzzle-1", "puzzle-4"], open: ["puzzle-2"] });
  // The planner's next step: that puzzle open with its nudge shown, the hint
  // and the answer one tap each.
  // (Loaded afresh: a fragment that changes on an open page leaves open what the player opened.)
  await tab.goto(`${url}hints.html#next=7&solved=1,3,16`);
  await tab.reload();
  const atNext = () => tab.evaluate(() => {
    const p = document.querySelector("#puzzle-7");
    return {
      open: [...document.querySelectorAll("details.puzzle[open]")].map((q) => q.id),
      solved: [...document.querySelectorAll("details.puzzle.solved")].map((q) => q.id),
      steps: [...p.querySelectorAll("details.step")].filter((d) => d.open).map((d) => d.className),
    };
  });
  assert.deepEqual(await atNext(), { open: ["puzzle-7"], solved: ["puzzle-1", "puzzle-3", "puzzle-16"], steps: ["step nudge"] });
  await tab.click("#puzzle-7 details.hint > summary");
  assert.deepEqual((await atNext()).steps, ["step nudge", "step hint"]);
  await tab.click("#puzzle-7 details.answer > summary");
  assert.deepEqual((await atNext()).steps, ["step nudge", "step hint", "step answer"]);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the browser going offline is seen by the game", async () => {
  const { page, context, problems } = await open();
  await toFirstWall(page);
  assert.equal((await dump(page)).Ads.hasWifi, true);
  await context.setOffline(true);
  await waitFor(page, "the game to see no connection", (d) => !d.online && !d.Ads.hasWifi);
  await context.setOffline(false);
  await waitFor(page, "the connection back", (d) => d.online && d.Ads.hasWifi);
  // Pictures still on their way when the connection went are the browser's
  // to report; the game asks for them again, and the screen has all of its own.
  await page.evaluate(() => window.keyhole.pictures());
  assert.deepEqual(problems.filter((p) => !/ERR_INTERNET_DISCONNECTED \(http:[^)]*\/art\//.test(p)), []);
  await context.close();
});

test("a damaged save in localStorage is reported on the console, kept aside, and not offered", async () => {
  const { page, context, problems, said } = await open();
  await page.evaluate(() => localStorage.setItem("hallkey4445", "{\"version\":1,"));
  await page.reload();
  await page.evaluate(() => window.keyhole.ready);
  assert.ok(said.some((l) => l.includes("save store hallkey4445 in the browser's storage is damaged (not JSON); kept aside as hallkey4445.broken")),
            said.join("\n"));
  assert.deepEqual(await page.evaluate(() => [localStorage.getItem("hallkey4445"), localStorage.getItem("hallkey4445.broken")]),
                   [null, "{\"version\":1,"]);
  await waitFor(page, "the play page", (d) => d.label === "playpage" && d.input_enabled);
  await clickOn(page, "loadbtn");
  await page.waitForTimeout(300);
  assert.equal((await dump(page)).label, "playpage", "nothing to continue");
  assert.deepEqual(problems, []);
  await context.close();
});

// The pictures of the display list drawn last that lie wholly on the stage
// with nothing drawn over them, with their boxes on the stage.
function uncoveredPictures(items) {
  const box = (d) => {
    if (d.k !== "shape") return d.box;
    if (d.t === "line") return [d.ox + Math.min(d.x, d.w) * d.s, d.oy + Math.min(d.y, d.h) * d.s, Math.abs(d.w - d.x) * d.s, Math.abs(d.h - d.y) * d.s];
    return [d.ox + d.x * d.s, d.oy + d.y * d.s, d.w * d.s, d.h * d.s];
  };
  // Words count wherever their box is: a clock's digits come and go.
  const painted = (d) => d.k !== "shape" || d.t === "image" || d.t === "text" || d.fill || (d.stroke && d.sw > 0);
  const meet = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
  return items.flatMap((d, i) => {
    if (d.t !== "image" || d.a !== 1) return [];
    const b = box(d);
    if (b[0] < 0 || b[1] < 0 || b[0] + b[2] > 800 || b[1] + b[3] > 480) return [];
    if (items.slice(i + 1).some((e) => painted(e) && meet(b, box(e)))) return [];
    return [{ src: d.src, box: b }];
  });
}

// Compares a screenshot with each picture drawn again on its own, from an SVG
// whose own size is its box in screen pixels (so it is drawn sharp at 1:1),
// where that drawing is opaque: per picture the share of its box it covers
// and the share of those pixels off by more than 48 on the screen.
async function compareWithScreen(page, pictures) {
  const shot = (await page.screenshot()).toString("base64");
  return page.evaluate(async ({ shot, pictures }) => {
    const load = (src) => new Promise((ok, fail) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = () => fail(new Error("cannot load " + src.slice(0, 60)));
      img.src = src;
    });
    const screen = await load("data:image/png;base64," + shot);
    const W = screen.naturalWidth, H = screen.naturalHeight;
    const ctx = new OffscreenCanvas(W, H).getContext("2d");
    ctx.drawImage(screen, 0, 0);
    const screenPx = ctx.getImageData(0, 0, W, H).data;
    const sx = W / 800, sy = H / 480;
    const out = [];
    for (const p of pictures) {
      // The box's edges on whole screen pixels, as the page places pictures.
      const x0 = Math.round(p.box[0] * sx), y0 = Math.round(p.box[1] * sy);
      const x1 = Math.round((p.box[0] + p.box[2]) * sx), y1 = Math.round((p.box[1] + p.box[3]) * sy);
      const text = await (await fetch("art/" + p.src)).text();
      const sized = text.replace(/<svg\b[^>]*>/, (root) => root.replace(/\swidth="[^"]*"/, ` width="${x1 - x0}"`)
        .replace(/\sheight="[^"]*"/, ` height="${y1 - y0}" preserveAspectRatio="none"`));
      const ref = await load("data:image/svg+xml;base64," + btoa(sized));
      const r = new OffscreenCanvas(W, H).getContext("2d");
      r.drawImage(ref, x0, y0);
      const refPx = r.getImageData(x0, y0, x1 - x0, y1 - y0).data;
      let opaque = 0, far = 0;
      for (let j = 0; j < y1 - y0; ++j) {
        for (let i = 0; i < x1 - x0; ++i) {
          const k = 4 * (j * (x1 - x0) + i), s = 4 * ((y0 + j) * W + x0 + i);
          if (refPx[k + 3] !== 255) continue;
          ++opaque;
          if (Math.max(...[0, 1, 2].map((c) => Math.abs(refPx[k + c] - screenPx[s + c]))) > 48) ++far;
        }
      }
      out.push({ src: p.src, opaqueShare: opaque / ((x1 - x0) * (y1 - y0)), farShare: far / Math.max(opaque, 1) });
    }
    return out;
  }, { shot, pictures });
}

// Measured: none off when drawn sharp; a picture drawn at its own size and
// stretched to its box blurs 1% to 9% of it.
const SHARP = 0.005;

const phone = () => browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true });

test("on a phone the first wall shows its pictures where they stand, drawn sharp at the screen's pixels", async () => {
  const { page, context, problems } = await open(await phone());
  await toFirstWall(page);
  await page.evaluate(() => window.keyhole.pictures());
  const size = await page.evaluate(() => [document.getElementById("stage").width, document.getElementById("stage").height]);
  assert.deepEqual(size, [844 * 3, 390 * 3], "the canvas has the screen's pixels");
  const before = uncoveredPictures(await page.evaluate(() => window.keyhole.drawn()));
  const seen = await compareWithScreen(page, before);
  // Only pictures that stood still while the screenshot was taken.
  const after = uncoveredPictures(await page.evaluate(() => window.keyhole.drawn())).map((p) => p.src + p.box);
  const still = seen.filter((s, i) => after.includes(before[i].src + before[i].box));
  assert.ok(still.some((s) => s.src.startsWith("hall/")), `a picture of the hall on the wall: ${JSON.stringify(still)}`);
  for (const s of still) {
    assert.ok(s.opaqueShare > 0.1, `${s.src} has a body to compare (${JSON.stringify(s)})`);
    assert.ok(s.farShare < SHARP, `${s.src} shows on the screen as drawn on its own (${JSON.stringify(s)})`);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("a picture that arrives late is drawn as soon as it is loaded", async () => {
  const context = await phone();
  const late = "hall/fd_coat_stand.svg";
  let release;
  const held = new Promise((ok) => { release = ok; });
  let first = true;  // the page's own request; the test's later ones pass
  await context.route(`**/art/${late}`, async (r) => {
    if (first) {
      first = false;
      await held;
    }
    await r.continue();
  });
  const { page, problems } = await open(context, "domcontentloaded");
  await toFirstWall(page);
  // The game stands still (a hidden page), so nothing but the picture's
  // arrival draws the wall again.
  await setVisibility(page, "hidden");
  const pictures = uncoveredPictures(await page.evaluate(() => window.keyhole.drawn())).filter((p) => p.src === late);
  assert.equal(pictures.length, 1, `${late} is on the wall`);
  const [missing] = await compareWithScreen(page, pictures);
  assert.ok(missing.farShare > 0.2, `${late} is not drawn while it is loading (${JSON.stringify(missing)})`);
  release();
  await page.evaluate(() => window.keyhole.pictures());
  const [shown] = await compareWithScreen(page, pictures);
  assert.ok(shown.farShare < SHARP, `${late} is drawn once it is loaded (${JSON.stringify(shown)})`);
  assert.deepEqual(problems, []);
  await context.close();
});
