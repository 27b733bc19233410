// The site as a static host serves it, under node alone: every file with its
// content type, the build's brotli or gzip copy to a browser that accepts it
// (the same bytes once decoded), revalidation that lets an update through;
// the build's last step (pack_site.mjs) that lists the files the service
// worker keeps and makes a new version for any change; and the icons.
// Run after the web build: node tests/web/site_test.mjs
import test, { after, before } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, rmSync, existsSync, statSync, utimesSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, extname } from "node:path";
import { createHash } from "node:crypto";
import { request } from "node:http";
import { gunzipSync, brotliDecompressSync, deflateSync, crc32 } from "node:zlib";

import { serve, TYPES } from "../../frontends/web/serve.mjs";
import { siteFiles, siteManifest, writeServiceWorker, compressSite, SERVICE_WORKER } from "../../frontends/web/pack_site.mjs";
import { shrinkPng, decodePng } from "../../frontends/web/shrink_png.mjs";
import { firstScreen, withFirstScreen, MARK } from "../../frontends/web/first_screen.mjs";
import { repo, site } from "./game_module.mjs";

const template = join(repo, "frontends/web/service-worker.js");

function get(url, headers = {}, method = "GET") {
  return new Promise((ok, fail) => {
    const req = request(url, { method, headers }, (res) => {
      const parts = [];
      res.on("data", (c) => parts.push(c));
      res.on("end", () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on("error", fail);
    req.end();
  });
}

function decoded(r) {
  const e = r.headers["content-encoding"];
  if (e === "br") return brotliDecompressSync(r.body);
  if (e === "gzip") return gunzipSync(r.body);
  assert.equal(e, undefined, `an encoding the test does not know: ${e}`);
  return r.body;
}

let built;
before(async () => {
  assert.ok(existsSync(join(site, SERVICE_WORKER)), `${site} has no ${SERVICE_WORKER}: build the web build first`);
  built = await serve(site, 0);
});
after(() => built?.server.close());

test("every file of the built site is served with its type, compressed as the browser accepts, and the same bytes", async () => {
  const files = siteFiles(site);
  for (const must of ["index.html", "keyhole.wasm", "manifest.webmanifest", SERVICE_WORKER, "icons/icon-512.png", "icons/icon.svg"]) {
    assert.ok(files.includes(must), `${must} is in the site`);
  }
  const counts = { br: 0, gzip: 0, none: 0 };
  for (const f of files) {
    const raw = readFileSync(join(site, f));
    assert.ok(TYPES[extname(f)], `${f}: a content type is known for ${extname(f)}`);
    for (const [accept, allowed] of [["br, gzip", ["br", "gzip", undefined]], ["gzip, deflate", ["gzip", undefined]], ["", [undefined]]]) {
      const r = await get(built.url + f.split("/").map(encodeURIComponent).join("/"), accept ? { "Accept-Encoding": accept } : {});
      assert.equal(r.status, 200, f);
      assert.equal(r.headers["content-type"], TYPES[extname(f)], f);
      assert.ok(allowed.includes(r.headers["content-encoding"]), `${f} for "${accept}": ${r.headers["content-encoding"]}`);
      assert.ok(decoded(r).equals(raw), `${f} for "${accept}" decodes to the file`);
      assert.equal(r.headers["cache-control"], "no-cache", f);
      assert.equal(r.headers.vary, "Accept-Encoding", f);
      if (accept === "br, gzip") counts[r.headers["content-encoding"] || "none"] += 1;
    }
  }
  // The larger files do go compressed: the module and the pictures.
  for (const f of ["keyhole.wasm", "keyhole.js", "index.html", "art/ui/loader_card.svg"]) {
    const r = await get(built.url + f, { "Accept-Encoding": "gzip, br" });
    assert.equal(r.headers["content-encoding"], "br", `${f} goes as brotli`);
    assert.ok(r.body.length < statSync(join(site, f)).size * 0.6, `${f}: ${r.body.length} bytes sent`);
  }
  assert.ok(counts.br > files.length / 2, JSON.stringify(counts));
  const types = Object.fromEntries(await Promise.all(["manifest.webmanifest", SERVICE_WORKER, "keyhole.wasm", ""].map(
    async (f) => [f, (await get(built.url + f)).headers["content-type"]])));
  assert.deepEqual(types, {
    "manifest.webmanifest": "application/manifest+json",
    [SERVICE_WORKER]: "text/javascript; charset=utf-8",
    "keyhole.wasm": "application/wasm",
    "": "text/html; charset=utf-8",
  });
});

test("an unchanged file is answered 304 to the browser's copy; a changed one, a stale copy or a path outside the site are not", async () => {
  const dir = mkdtempSync(join(tmpdir(), "keyhole-serve-"));
  try {
    mkdirSync(join(dir, "site"));
    const page = join(dir, "site/page.js");
    writeFileSync(page, "let a = 1;\n".repeat(200));
    writeFileSync(join(dir, "secret.txt"), "outside");
    compressSite(join(dir, "site"));
    const { server, url } = await serve(join(dir, "site"), 0);
    try {
      const first = await get(url + "page.js", { "Accept-Encoding": "br" });
      assert.equal(first.headers["content-encoding"], "br");
      const again = await get(url + "page.js", { "Accept-Encoding": "br", "If-None-Match": first.headers.etag });
      assert.equal(again.status, 304);
      assert.equal(again.body.length, 0);
      const head = await get(url + "page.js", { "Accept-Encoding": "gzip" }, "HEAD");
      assert.deepEqual([head.status, head.headers["content-encoding"], head.body.length], [200, "gzip", 0]);
      // The file changes after the site was packed: its old copies are passed over.
      writeFileSync(page, "let b = 2;\n".repeat(200));
      const later = new Date(Date.now() + 5000);
      utimesSync(page, later, later);
      const changed = await get(url + "page.js", { "Accept-Encoding": "br", "If-None-Match": first.headers.etag });
      assert.equal(changed.status, 200);
      assert.equal(changed.headers["content-encoding"], undefined, "the stale brotli copy is not sent");
      assert.equal(changed.body.toString(), "let b = 2;\n".repeat(200));
      for (const path of ["../secret.txt", "%2e%2e/secret.txt", "missing.js"]) {
        assert.equal((await get(url + path)).status, 404, path);
      }
      assert.equal((await get(url + "page.js", {}, "POST")).status, 405);
    } finally {
      server.close();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("the service worker of the built site keeps every file but the PNG icons and itself, each with its hash", () => {
  const text = readFileSync(join(site, SERVICE_WORKER), "utf8");
  const { version, files } = siteManifest(site);
  assert.ok(text.includes(`const VERSION = "${version}";`), "the worker is current with the site's files");
  const listed = JSON.parse("[" + /const FILES = \[([\s\S]*?)\];/.exec(text)[1].replace(/,\s*$/, "") + "]");
  assert.deepEqual(listed, files);
  const paths = listed.map(([p]) => decodeURI(p));
  assert.deepEqual(paths, siteFiles(site).filter((f) => f !== SERVICE_WORKER && !/^icons\/.*\.png$/.test(f)));
  for (const must of ["index.html", "keyhole.js", "keyhole.wasm", "manifest.webmanifest", "hints.html", "icons/icon.svg", "art/ui/loader_card.svg"]) {
    assert.ok(paths.includes(must), `${must} is kept`);
  }
  for (const [p, integrity] of listed) {
    const hash = "sha256-" + createHash("sha256").update(readFileSync(join(site, decodeURI(p)))).digest("base64");
    assert.equal(integrity, hash, p);
  }
});

test("packing a site: a new version for any changed, added or removed file, none for a second run; copies of removed files go", () => {
  const dir = mkdtempSync(join(tmpdir(), "keyhole-pack-"));
  try {
    mkdirSync(join(dir, "art/hall"), { recursive: true });
    mkdirSync(join(dir, "icons"));
    writeFileSync(join(dir, "index.html"), "<!doctype html><title>x</title>".repeat(20));
    writeFileSync(join(dir, "art/hall/a b.svg"), "<svg/>");
    writeFileSync(join(dir, "icons/icon-192.png"), "not kept");
    writeFileSync(join(dir, "gone.js.gz"), "a copy whose file is gone");
    const first = writeServiceWorker(dir, template);
    let sizes = compressSite(dir);
    assert.equal(first.files, 2, "index.html and the picture; not the icon or the worker");
    assert.ok(!existsSync(join(dir, "gone.js.gz")));
    for (const f of siteFiles(dir)) {
      const raw = readFileSync(join(dir, f));
      assert.ok(gunzipSync(readFileSync(join(dir, f + ".gz"))).equals(raw), f + ".gz");
      assert.ok(brotliDecompressSync(readFileSync(join(dir, f + ".br"))).equals(raw), f + ".br");
    }
    assert.ok(readFileSync(join(dir, SERVICE_WORKER), "utf8").includes('["art/hall/a%20b.svg","sha256-'));
    const stamp = statSync(join(dir, SERVICE_WORKER)).mtimeMs;
    assert.equal(writeServiceWorker(dir, template).version, first.version);
    sizes = compressSite(dir);
    assert.equal(sizes.written, 0, "nothing written again");
    assert.equal(statSync(join(dir, SERVICE_WORKER)).mtimeMs, stamp, "the worker is left alone");
    const changes = [
      ["a changed file", () => writeFileSync(join(dir, "art/hall/a b.svg"), "<svg></svg>")],
      ["an added file", () => writeFileSync(join(dir, "art/hall/c.svg"), "<svg/>")],
      ["a removed file", () => rmSync(join(dir, "art/hall/a b.svg"))],
    ];
    const seen = new Set([first.version]);
    for (const [what, change] of changes) {
      change();
      const { version } = writeServiceWorker(dir, template);
      assert.ok(!seen.has(version), `${what} makes a new version`);
      seen.add(version);
      assert.ok(readFileSync(join(dir, SERVICE_WORKER), "utf8").includes(`"${version}"`), what);
    }
    assert.throws(() => writeServiceWorker(dir, join(dir, "index.html")), /marks @KEYHOLE_VERSION@ and .* are missing/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// A PNG as a loosely packing writer makes one: every row unfiltered, deflated fast.
function loosePng(width, height, rgba) {
  const rows = [];
  for (let y = 0; y < height; ++y) rows.push(Buffer.from([0]), rgba.subarray(y * width * 4, (y + 1) * width * 4));
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length);
    head.write(type, 4, "latin1");
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", ihdr),
                        chunk("IDAT", deflateSync(Buffer.concat(rows), { level: 1 })), chunk("IEND", Buffer.alloc(0))]);
}

// RGBA pixels of a decoded PNG.
function rgbaOf(png) {
  const { width, height, bpp, rows } = decodePng(png);
  const out = Buffer.alloc(width * height * 4);
  rows.forEach((r, y) => {
    for (let x = 0; x < width; ++x) {
      for (let c = 0; c < 4; ++c) out[(y * width + x) * 4 + c] = c < bpp ? r[x * bpp + c] : 255;
    }
  });
  return { width, height, out };
}

test("the page carries the game's first screen: the list a fresh game shows first, its pictures preloaded from the site", async () => {
  const page = readFileSync(join(site, "index.html"), "utf8");
  assert.ok(!page.includes(MARK), "the mark is replaced");
  const list = JSON.parse(/<script type="application\/json" id="first-screen">(.*?)<\/script>/s.exec(page)[1]);
  // The built module as it is now: a page left from an older module fails.
  assert.deepEqual(list, await firstScreen(join(site, "keyhole.js")));
  const pictures = [...new Set(list.filter((d) => d.t === "image").map((d) => d.src))];
  assert.ok(pictures.length > 0, "the first screen has pictures");
  const preloaded = [...page.matchAll(/<link rel="preload" as="image" href="art\/([^"]+)">/g)].map((m) => decodeURI(m[1]));
  assert.deepEqual(preloaded, pictures);
  // In a template, for the page's head to put in unless kept copies of the pictures serve.
  const template = /<template id="first-screen-pictures">(.*?)<\/template>/s.exec(page);
  assert.ok(template && [...template[1].matchAll(/<link /g)].length === pictures.length, "the links are in the template");
  for (const p of pictures) assert.ok(existsSync(join(site, "art", p)), `${p} is in the site`);
});

test("the first screen's list cannot end its script element, names are written as addresses, a page without the mark is refused", () => {
  const items = [{ k: "shape", t: "text", text: "</script><b>" }, { k: "shape", t: "image", src: "ui/a b.svg" }];
  const page = withFirstScreen(`<head>${MARK}</head>`, items);
  assert.equal(page.match(/<\/script>/g).length, 1, "only the element's own end");
  assert.ok(page.includes('href="art/ui/a%20b.svg"'));
  assert.deepEqual(JSON.parse(/id="first-screen">(.*?)<\/script>/.exec(page)[1]), items);
  assert.throws(() => withFirstScreen("<head></head>", items), /no mark/);
});

test("shrinking a PNG keeps every pixel: a gradient, an opaque one that drops its alpha, one with clear corners", () => {
  const cases = [
    ["a see-through gradient", (x, y) => [x * 4, y * 4, 128, (x + y) * 2]],
    ["an opaque gradient", (x, y) => [x * 4, 255 - y * 4, (x * y) & 255, 255]],
    ["clear corners", (x, y) => (Math.hypot(x - 32, y - 32) > 30 ? [0, 0, 0, 0] : [200, 150, 60, 255])],
  ];
  for (const [what, colour] of cases) {
    const rgba = Buffer.alloc(64 * 64 * 4);
    for (let y = 0; y < 64; ++y) for (let x = 0; x < 64; ++x) rgba.set(colour(x, y), (y * 64 + x) * 4);
    const loose = loosePng(64, 64, rgba);
    const small = shrinkPng(loose);
    assert.ok(small.length < loose.length, `${what}: ${small.length} < ${loose.length} bytes`);
    const back = rgbaOf(small);
    assert.deepEqual([back.width, back.height], [64, 64], what);
    assert.ok(back.out.equals(rgba), `${what}: the same pixels`);
    assert.equal(decodePng(small).bpp, what === "an opaque gradient" ? 3 : 4, what);
  }
});

test("the manifest's icons are in the site at their sizes; the maskable ones fill their square, the others have clear corners", () => {
  const manifest = JSON.parse(readFileSync(join(site, "manifest.webmanifest"), "utf8"));
  const pngs = manifest.icons.filter((i) => i.type === "image/png");
  assert.ok(pngs.some((i) => i.sizes === "192x192" && i.purpose === "any"));
  assert.ok(pngs.some((i) => i.sizes === "512x512" && i.purpose === "any"));
  assert.ok(pngs.some((i) => i.sizes === "512x512" && i.purpose === "maskable"));
  for (const icon of [...pngs, { src: "icons/apple-touch-icon.png", sizes: "180x180", purpose: "maskable" }]) {
    const { width, height, out } = rgbaOf(readFileSync(join(site, icon.src)));
    assert.equal(`${width}x${height}`, icon.sizes, icon.src);
    let clear = 0;
    for (let i = 3; i < out.length; i += 4) if (out[i] < 255) ++clear;
    if (icon.purpose === "maskable") assert.equal(clear, 0, `${icon.src} is opaque to its edges`);
    else assert.equal(out[3], 0, `${icon.src}: its corner is clear`);
    // Drawn, not blank: the brass of the escutcheon is in the middle.
    const mid = ((height >> 1) * width + (width >> 1)) * 4;
    assert.ok(out[mid] > 150 && out[mid] > out[mid + 2] + 40, `${icon.src}: warm light in the middle (${out.subarray(mid, mid + 4).join(",")})`);
  }
  assert.ok(manifest.icons.some((i) => i.src === "icons/icon.svg" && i.type === "image/svg+xml"));
  assert.deepEqual([manifest.display, manifest.orientation, manifest.start_url], ["fullscreen", "landscape", "./"]);
});
