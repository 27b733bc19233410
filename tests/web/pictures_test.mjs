// The window and the browser draw the same pictures: every SVG under
// content/art/ is drawn by the window's rasteriser (keyhole_svg_png, the
// native build's tool) and by headless chromium the way the page draws it
// (drawImage of the site's minified copy into a box of the same pixel size),
// and the RGBA pixels are compared. A self-check first shows the comparison
// fails on pictures that do differ (a gradient drawn flat, a vanished shape,
// a see-through gradient drawn opaque).
// Run after the native and the web build: node tests/web/pictures_test.mjs
// (KEYHOLE_SVG_PNG names the tool, default build/ci/keyhole_svg_png).
import test, { after, before } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, mkdirSync, writeFileSync, copyFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative, resolve, dirname } from "node:path";

import { minifySvg } from "../../frontends/web/pack_art.mjs";
import { launchChromium } from "./chromium.mjs";
import { repo, site } from "./game_module.mjs";

const tool = process.env.KEYHOLE_SVG_PNG || resolve(repo, "build/ci/keyhole_svg_png");
const art = resolve(repo, "content/art");
const fixtures = resolve(repo, "tests/data/pictures");
// Where the two drawings of a picture that differs are left for a look.
const diffs = process.env.KEYHOLE_PICTURE_DIFFS || join(tmpdir(), "keyhole-picture-diffs");

// Antialiasing and gradient steps differ a little between the two
// rasterisers. Measured on the art: at most 0.9% of the pixels off by more
// than 48, a mean of at most about 3 (a long gradient bar); a vanished shape
// or a gradient drawn flat is far past either bound.
const LIMITS = { far: 48, farShare: 0.02, mean: 6 };

let browser, page, work;

before(async () => {
  assert.ok(existsSync(tool), `${tool} is missing: build the native tools first (or set KEYHOLE_SVG_PNG)`);
  work = mkdtempSync(join(tmpdir(), "keyhole-pictures-"));
  browser = await launchChromium();
  page = await browser.newPage();
  await page.setContent("<!doctype html><title>pictures</title>");
});

after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

function svgFiles(dir) {
  return readdirSync(dir, { withFileTypes: true, recursive: true })
    .filter((e) => e.isFile() && e.name.endsWith(".svg"))
    .map((e) => relative(dir, join(e.parentPath ?? e.path, e.name)))
    .sort();
}

// The drawing size: small pictures larger, so thin strokes span pixels.
function pixelSize(svgText) {
  const m = /viewBox\s*=\s*["']\s*0[\s,]+0[\s,]+([\d.]+)[\s,]+([\d.]+)/.exec(svgText);
  assert.ok(m, "the picture has a viewBox at 0, 0");
  const w = Number(m[1]), h = Number(m[2]);
  const k = Math.max(w, h) <= 160 ? 3 : Math.max(w, h) <= 400 ? 2 : 1;
  return [Math.round(w * k), Math.round(h * k)];
}

let drawn = 0;
async function windowDrawing(svgPath, w, h) {
  const png = join(work, `${drawn++}.png`);
  await promisify(execFile)(tool, [svgPath, png, String(w), String(h)]);
  return png;
}

// Draws the SVG (text) in chromium as the page does, over the window's PNG
// drawn at its own size, and measures how far the two are apart: per pixel
// the largest difference of the premultiplied channels (so a colour under
// full transparency counts for nothing), 0 to 255.
async function measure(svgText, pngPath) {
  const svg = "data:image/svg+xml;base64," + Buffer.from(svgText).toString("base64");
  const png = "data:image/png;base64," + readFileSync(pngPath).toString("base64");
  return page.evaluate(async ({ svg, png, far }) => {
    const load = (src) => new Promise((ok, fail) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = () => fail(new Error("chromium cannot load " + src.slice(0, 40)));
      img.src = src;
    });
    const [windowImg, browserImg] = await Promise.all([load(png), load(svg)]);
    const w = windowImg.naturalWidth, h = windowImg.naturalHeight;
    const pixels = (img) => {
      const c = new OffscreenCanvas(w, h);
      const ctx = c.getContext("2d");
      ctx.drawImage(img, 0, 0, w, h);
      return { c, data: ctx.getImageData(0, 0, w, h).data };
    };
    const a = pixels(windowImg), b = pixels(browserImg);
    let farCount = 0, sum = 0;
    for (let i = 0; i < a.data.length; i += 4) {
      const aa = a.data[i + 3], ba = b.data[i + 3];
      let d = Math.abs(aa - ba);
      for (let c = 0; c < 3; ++c) d = Math.max(d, Math.abs(a.data[i + c] * aa - b.data[i + c] * ba) / 255);
      sum += d;
      if (d > far) ++farCount;
    }
    const blob = await b.c.convertToBlob({ type: "image/png" });
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let bin = "";
    for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { w, h, farShare: farCount / (w * h), mean: sum / (w * h), browserPng: btoa(bin) };
  }, { svg, png, far: LIMITS.far });
}

// Draws one picture both ways; the verdict and, when they differ, why.
async function compare(name, windowSvgPath, browserSvgText) {
  const [w, h] = pixelSize(browserSvgText);
  const png = await windowDrawing(windowSvgPath, w, h);
  const m = await measure(browserSvgText, png);
  const size = `${m.w}x${m.h}`;
  const problems = [];
  if (Math.abs(m.w - w) > 1 || Math.abs(m.h - h) > 1) problems.push(`the window drew ${size}, not ${w}x${h}`);
  if (m.farShare > LIMITS.farShare)
    problems.push(`${(100 * m.farShare).toFixed(2)}% of the pixels differ by more than ${LIMITS.far} (at most ${100 * LIMITS.farShare}%)`);
  if (m.mean > LIMITS.mean) problems.push(`mean difference ${m.mean.toFixed(2)} (at most ${LIMITS.mean})`);
  const summary = `${name} at ${size}: ${(100 * m.farShare).toFixed(2)}% far, mean ${m.mean.toFixed(2)}`;
  return { differs: problems.length > 0, summary, problems, png, browserPng: m.browserPng };
}

function keepForALook(name, result) {
  const base = join(diffs, name.replace(/\.svg$/, ""));
  mkdirSync(dirname(base), { recursive: true });
  copyFileSync(result.png, base + ".window.png");
  writeFileSync(base + ".browser.png", Buffer.from(result.browserPng, "base64"));
  return `${base}.window.png and .browser.png`;
}

test("the comparison fails on pictures the two draw differently, and passes a plain one", async () => {
  const read = (f) => readFileSync(join(fixtures, f), "utf8");
  const badge = join(fixtures, "brass_badge.svg");
  // The window ignores fill-opacity on a gradient fill.
  const seeThrough = read("brass_badge.svg").replace('fill="url(#lit)"', 'fill="url(#lit)" fill-opacity="0.5"');
  const seeThroughFile = join(work, "see_through.svg");
  writeFileSync(seeThroughFile, seeThrough);
  const cases = [
    { name: "a plain picture", window: badge, browser: read("brass_badge.svg"), differs: false },
    { name: "a vanished shape", window: badge, browser: read("brass_badge.svg").replace(/<circle id="mark"[^>]*\/>/, ""),
      differs: true },
    { name: "a gradient in bounding-box units, flat in the window", window: join(fixtures, "bounding_box_gradient.svg"),
      browser: read("bounding_box_gradient.svg"), differs: true },
    { name: "a see-through gradient fill, opaque in the window", window: seeThroughFile, browser: seeThrough, differs: true },
  ];
  assert.notEqual(cases[1].browser, cases[0].browser, "the mark was removed");
  assert.notEqual(seeThrough, cases[0].browser, "the fill was made see-through");
  for (const c of cases) {
    const r = await compare(c.name, c.window, c.browser);
    assert.equal(r.differs, c.differs, `${r.summary}; ${r.problems.join("; ")}`);
  }
});

test("every picture of the content looks the same in the window and in the browser", async () => {
  const files = svgFiles(art);
  assert.ok(files.length > 0, "pictures under content/art");
  const failures = [];
  for (const f of files) {
    const shipped = join(site, "art", f);
    const text = existsSync(shipped) ? readFileSync(shipped, "utf8") : null;
    if (text !== minifySvg(readFileSync(join(art, f), "utf8"))) {
      failures.push(`${f}: the site's copy ${text === null ? "is missing" : "is out of date"} (${shipped}): rebuild the site`);
      continue;
    }
    const r = await compare(f, join(art, f), text);
    if (process.env.KEYHOLE_PICTURE_VERBOSE) console.log(r.summary);
    if (r.differs) failures.push(`${f}: ${r.problems.join("; ")}; see ${keepForALook(f, r)}`);
  }
  assert.deepEqual(failures, [], `pictures drawn differently by the window and the browser:\n${failures.join("\n")}`);
});
