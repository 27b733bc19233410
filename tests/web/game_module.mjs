// The browser build's game module under node, driven the way the headless
// runner drives the game: game time, presses and clicks on targets, dumps.
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, "../..");
export const site = process.env.KEYHOLE_WEB_SITE || resolve(repo, "build/web/site");
const createKeyhole = createRequire(import.meta.url)(resolve(site, "keyhole.js"));

// The browser's localStorage, kept in a map that outlives a module (a page reload).
export class Storage {
  constructor(entries = {}) { this.map = new Map(Object.entries(entries)); }
  getItem(k) { return this.map.has(k) ? this.map.get(k) : null; }
  setItem(k, v) { this.map.set(k, String(v)); }
  removeItem(k) { this.map.delete(k); }
}

// One page load: a fresh module over the given storage.
export async function load(storage = new Storage()) {
  globalThis.localStorage = storage;
  const errors = [];
  const calls = [];
  const page = new Proxy({}, { get: (_, name) => (text, flag) => calls.push([name, text, flag]) });
  const m = await createKeyhole({ keyholePage: page, printErr: (line) => errors.push(line), print: () => {} });
  const c = (name, ret, args) => m.cwrap(name, ret, args);
  const game = {
    module: m, errors, calls, storage,
    start: c("keyhole_start", "number", []),
    advance: c("keyhole_advance", null, ["number"]),
    pointer: c("keyhole_pointer", null, ["number", "number", "number"]),
    key: c("keyhole_key", null, ["number"]),
    activate: c("keyhole_activate", null, []),
    deactivate: c("keyhole_deactivate", null, []),
    network: c("keyhole_network", null, ["number"]),
    displayList: (force) => m.ccall("keyhole_display_list", "string", ["number"], [force ? 1 : 0]),
    dump: () => JSON.parse(m.ccall("keyhole_dump", "string", [], [])),
    box: (target) => JSON.parse(m.ccall("keyhole_target_box", "string", ["string"], [target])),
    soundNames: () => JSON.parse(m.ccall("keyhole_sound_names", "string", [], [])),
    soundRate: c("keyhole_sound_rate", "number", []),
    soundLength: c("keyhole_sound_length", "number", ["string"]),
  };
  // Pointer down (and up) at the centre of a target, as the runner's press and click.
  game.at = (target, release) => {
    const b = game.box(target);
    if (!b) throw new Error(`unknown target ${target}`);
    game.pointer(1, b[0] + b[2] / 2, b[1] + b[3] / 2);
    if (release) game.pointer(0, b[0] + b[2] / 2, b[1] + b[3] / 2);
  };
  // Plays the headless runner's wait, press and click lines.
  game.play = (script) => {
    for (const raw of script.split("\n")) {
      const words = raw.replace(/#.*/, "").trim().split(/\s+/).filter(Boolean);
      if (!words.length) continue;
      const [cmd, arg] = words;
      if (cmd === "wait") game.advance(Number(arg));
      else if (cmd === "press" || cmd === "click") game.at(arg, cmd === "click");
      else throw new Error(`this test plays wait, press and click, not ${raw}`);
    }
  };
  return game;
}

export const firstWallScript = readFileSync(resolve(repo, "tests/data/screens/first_wall.keyhole"), "utf8");
