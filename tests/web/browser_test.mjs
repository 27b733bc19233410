// The page in a real browser (Debian's chromium, headless): real mouse
// clicks on the canvas play from the loader to the first wall, a page that
// went hidden is offered for continuing after a reload, and the keys reach
// the game. Run after the web build: node tests/web/browser_test.mjs
import test, { after, before } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

import { serve } from "../../frontends/web/serve.mjs";
import { site } from "./game_module.mjs";

const SPEED = 4;  // game time runs four times faster: the loader takes under two seconds

function findChromium() {
  if (process.env.KEYHOLE_CHROMIUM) return process.env.KEYHOLE_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", 'command -v "$0"', name], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on PATH (apt-get install chromium)");
}

let server, url, browser;

before(async () => {
  ({ server, url } = await serve(site, 0));
  const args = ["--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // chromium refuses root otherwise
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A fresh page (its own storage) at a size that stretches the stage unevenly.
async function open(context) {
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
  await page.goto(`${url}?speed=${SPEED}`);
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

test("the browser going offline is seen by the game", async () => {
  const { page, context, problems } = await open();
  await toFirstWall(page);
  assert.equal((await dump(page)).Ads.hasWifi, true);
  await context.setOffline(true);
  await waitFor(page, "the game to see no connection", (d) => !d.online && !d.Ads.hasWifi);
  await context.setOffline(false);
  await waitFor(page, "the connection back", (d) => d.online && d.Ads.hasWifi);
  assert.deepEqual(problems, []);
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
