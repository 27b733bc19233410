// The browser build's game module run under node: the same game as the
// native build, its saves in (a stand-in for) localStorage, its picture as a
// display list. Run: node --no-experimental-fetch tests/web/node_test.mjs
import test from "node:test";
import assert from "node:assert/strict";

import { load, Storage, firstWallScript } from "./game_module.mjs";

async function started(storage) {
  const game = await load(storage);
  assert.equal(game.start(), 0);
  game.activate();
  return game;
}

test("loader, play page and instructions lead to the first wall", async () => {
  const game = await started();
  let d = game.dump();
  assert.equal(d.frame, 1);
  game.play(firstWallScript);
  d = game.dump();
  assert.equal(d.frame, 4);
  assert.equal(d.label, "main");
  assert.equal(d.input_enabled, true);
  assert.equal(d.Ads.once, true);
  assert.equal(d.Ads.gametimeStart, true);
  assert.ok(d.sounds.includes("loop:bgSound"), JSON.stringify(d.sounds));
  assert.deepEqual(d.MyVar.array, []);
  // The page's player was asked for the same sounds.
  assert.ok(game.calls.some(([what, name]) => what === "playLoop" && name === "bgSound"));
  assert.deepEqual(game.errors, []);
});

test("going to the background saves to localStorage and the next load continues there", async () => {
  const storage = new Storage();
  const first = await started(storage);
  first.play(firstWallScript);
  first.advance(3200);
  first.deactivate();
  const saved = first.dump().Ads;
  const doc = JSON.parse(storage.getItem("hallkey4445"));
  assert.equal(doc.version, 1);
  assert.equal(doc.entries.lastFrame, 4);

  const second = await started(storage);
  second.advance(7000);
  assert.equal(second.dump().label, "playpage");
  second.at("loadbtn", true);
  const d = second.dump();
  assert.equal(d.frame, 4);
  assert.equal(d.Ads.timerunss, saved.timerunss);
  assert.equal(d.Ads.score, saved.score);
  assert.deepEqual(second.errors, []);
});

test("without a save, continue is not offered", async () => {
  const game = await started();
  game.advance(7000);
  game.at("loadbtn", true);
  assert.equal(game.dump().label, "playpage");
});

test("a damaged save is reported, kept aside, and the game starts afresh", async () => {
  const storage = new Storage({ hallkey4445: "{\"version\":1,\"entries\":" });
  const game = await started(storage);
  assert.deepEqual(game.errors, [
    "keyhole: save store hallkey4445 in the browser's storage is damaged (not JSON); kept aside as hallkey4445.broken",
  ]);
  assert.equal(storage.getItem("hallkey4445.broken"), "{\"version\":1,\"entries\":");
  game.advance(7000);
  game.at("loadbtn", true);
  assert.equal(game.dump().label, "playpage");
  game.play("click play_btn\nwait 200\nclick next_btn\nwait 3000");
  game.deactivate();
  assert.equal(JSON.parse(storage.getItem("hallkey4445")).entries.lastFrame, 4);
});

test("a full storage fails the save without losing the previous one", async () => {
  const storage = new Storage();
  const game = await started(storage);
  game.play(firstWallScript);
  game.deactivate();
  const before = storage.getItem("hallkey4445");
  storage.setItem = () => { throw new Error("QuotaExceededError"); };
  game.activate();
  game.advance(5000);
  game.deactivate();
  assert.equal(storage.getItem("hallkey4445"), before);
  assert.ok(game.errors.some((l) => l.includes("cannot save hallkey4445")), game.errors.join("\n"));
});

test("the connection going away is seen within a second", async () => {
  const game = await started();
  game.play(firstWallScript);
  assert.equal(game.dump().Ads.hasWifi, true);
  game.network(0);
  game.advance(1100);
  let d = game.dump();
  assert.equal(d.online, false);
  assert.equal(d.Ads.hasWifi, false);
  game.network(1);
  game.advance(1100);
  assert.equal(game.dump().Ads.hasWifi, true);
});

test("the display list is handed out when the picture changes", async () => {
  const game = await started();
  game.advance(7000);
  const items = JSON.parse(game.displayList(true));
  assert.ok(items.length > 3);
  assert.ok(items.every((d) => typeof d.k === "string" && typeof d.a === "number"));
  const texts = items.filter((d) => d.t === "text").map((d) => d.text);
  assert.ok(texts.length > 0);
  assert.equal(game.displayList(false), "", "nothing moved on the play page");
  game.at("play_btn", false);
  game.advance(200);
  assert.notEqual(game.displayList(false), "");
});

test("the sounds are synthesised in the module", async () => {
  const game = await load();
  assert.deepEqual(game.soundNames(), ["bgSound", "Button", "click", "object"]);
  assert.equal(game.soundRate(), 44100);
  assert.equal(game.soundLength("click"), Math.round(0.06 * 44100));
  assert.equal(game.soundLength("bgSound"), 100 * 44100, "forty bars of three beats at 72 to the minute");
  assert.equal(game.soundLength("nothing"), 0);
});

test("the system is the browser: no adverts, and the keys act as on every system but the phone", async () => {
  const game = await started();
  game.advance(2000);
  game.key(0);  // back on the loader quits
  assert.equal(game.dump().quit, true);

  const other = await started();
  other.play(firstWallScript);
  other.key(0);  // back during play: no exit dialog and no advert before it
  other.advance(900);
  const d = other.dump();
  assert.equal(d.quit, false);
  assert.equal(d.Ads.isBackground, false);
  assert.equal(d.Ads.adStatus, false);
  assert.equal(d.label, "main");
});
