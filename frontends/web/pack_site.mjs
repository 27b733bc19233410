// The last step of the browser build, once every file of the site is in
// place: writes the service worker with the site's version (a hash of all
// its files) and its list of files, then a gzip (.gz) and a brotli (.br)
// copy of every file for the server to send to browsers that accept them
// (node's own zlib, so no other program is needed).
//   node frontends/web/pack_site.mjs SITE_DIR SERVICE_WORKER_TEMPLATE
// Run again on an unchanged site it writes nothing; copies of files that are
// gone are deleted.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync, readdirSync, statSync, rmSync, existsSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync, brotliCompressSync, constants } from "node:zlib";

export const SERVICE_WORKER = "service-worker.js";
const COPIES = [
  [".gz", (data) => gzipSync(data, { level: 9 })],
  [".br", (data) => brotliCompressSync(data, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: data.length },
  })],
];
const isCopy = (name) => COPIES.some(([suffix]) => name.endsWith(suffix));

// Every file of the site (not the compressed copies), as paths from its root with "/".
export function siteFiles(dir, root = dir) {
  const found = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, e.name);
    if (e.isDirectory()) found.push(...siteFiles(path, root));
    else if (e.isFile() && !isCopy(e.name)) found.push(relative(root, path).split("\\").join("/"));
  }
  return found.sort();
}

// Not kept offline: the worker itself, and the PNG icons, which a browser
// fetches once, when the game is installed, and the system keeps.
export const notKept = (f) => f === SERVICE_WORKER || /^icons\/.*\.png$/.test(f);

// What the service worker keeps, with each file's hash in the form fetch()
// checks (subresource integrity); and the version, a hash of that list, so
// any changed, added or removed file makes a new version.
export function siteManifest(site) {
  const files = siteFiles(site).filter((f) => !notKept(f))
    .map((f) => [encodeURI(f), "sha256-" + createHash("sha256").update(readFileSync(join(site, f))).digest("base64")]);
  const version = createHash("sha256").update(JSON.stringify(files)).digest("hex").slice(0, 16);
  return { version, files };
}

export function writeServiceWorker(site, template) {
  const { version, files } = siteManifest(site);
  const text = readFileSync(template, "utf8");
  if (!text.includes("@KEYHOLE_VERSION@") || !text.includes("/*@KEYHOLE_FILES@*/")) {
    throw new Error(`${template}: the marks @KEYHOLE_VERSION@ and /*@KEYHOLE_FILES@*/ are missing`);
  }
  const list = "\n" + files.map((f) => "  " + JSON.stringify(f) + ",\n").join("");
  const out = text.replace("@KEYHOLE_VERSION@", version).replace("/*@KEYHOLE_FILES@*/", list);
  const target = join(site, SERVICE_WORKER);
  // Left alone when unchanged: the server's ETag, and the browser's check for an update, stay as they were.
  if (!existsSync(target) || readFileSync(target, "utf8") !== out) writeFileSync(target, out);
  return { version, files: files.length };
}

// Writes the compressed copies that are missing or older than their file,
// deletes those whose file is gone; returns the bytes of each kind.
export function compressSite(site) {
  // served: each file as a browser that takes brotli gets it (the smallest).
  const sizes = { raw: 0, ".gz": 0, ".br": 0, served: 0, written: 0 };
  const files = siteFiles(site);
  const wanted = new Set();
  for (const f of files) {
    const path = join(site, f);
    const stamp = statSync(path).mtimeMs;
    let data = null;
    let smallest = statSync(path).size;
    sizes.raw += smallest;
    for (const [suffix, compress] of COPIES) {
      wanted.add(path + suffix);
      if (!existsSync(path + suffix) || statSync(path + suffix).mtimeMs < stamp) {
        data ??= readFileSync(path);
        writeFileSync(path + suffix, compress(data));
        sizes.written += 1;
      }
      sizes[suffix] += statSync(path + suffix).size;
      smallest = Math.min(smallest, statSync(path + suffix).size);
    }
    sizes.served += smallest;
  }
  const stale = (dir) => {
    for (const e of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, e.name);
      if (e.isDirectory()) stale(path);
      else if (isCopy(e.name) && !wanted.has(path)) rmSync(path);
    }
  };
  stale(site);
  return sizes;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [site, template] = process.argv.slice(2);
  if (!site || !template) {
    console.error("usage: node pack_site.mjs SITE_DIR SERVICE_WORKER_TEMPLATE");
    process.exit(2);
  }
  try {
    const sw = writeServiceWorker(site, template);
    const sizes = compressSite(site);
    const kb = (n) => (n / 1024).toFixed(0) + " KB";
    console.log(`site version ${sw.version}: ${sw.files} files kept offline; ${kb(sizes.raw)}, ` +
                `${kb(sizes.served)} as served (gzip copies ${kb(sizes[".gz"])}, brotli ${kb(sizes[".br"])}; ` +
                `${sizes.written} written)`);
  } catch (e) {
    console.error(`keyhole: ${e.message}`);
    process.exit(1);
  }
}
