// Ships the content's pictures with the browser build: every SVG under
// content/art/ is copied into the site, minified (comments, the XML
// declaration, titles and descriptions, text between tags and repeated
// whitespace go; long decimals are rounded to thousandths of a unit).
//   node frontends/web/pack_art.mjs ART_DIR OUT_DIR
// OUT_DIR is made anew, so a picture removed from the content leaves the site.
import { readFileSync, writeFileSync, mkdirSync, rmSync, readdirSync } from "node:fs";
import { join, relative, dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

// Decimals rounded to the third place (a thousandth of a unit is far below a
// pixel even for a wall drawn 4096 pixels wide), written short: "32.0" is
// "32", "0.5" is ".5".
function shortNumbers(value) {
  return value.replace(/\d*\.\d+/g, (m) => {
    const n = Math.round(Number(m) * 1000) / 1000;
    return Number.isFinite(n) ? String(n).replace(/^0\./, ".") : m;
  });
}

// One SVG document's text, minified. Only what a picture of the game's SVG
// subset holds is handled: elements with quoted attributes and no text.
export function minifySvg(text) {
  let out = "";
  let skipping = 0;  // inside <title> or <desc>
  let i = 0;
  while (i < text.length) {
    const lt = text.indexOf("<", i);
    if (lt < 0) break;
    if (text.startsWith("<!--", lt)) {
      const end = text.indexOf("-->", lt);
      if (end < 0) throw new Error("unclosed comment");
      i = end + 3;
      continue;
    }
    if (text.startsWith("<?", lt)) {
      const end = text.indexOf("?>", lt);
      if (end < 0) throw new Error("unclosed <?");
      i = end + 2;
      continue;
    }
    // The end of the tag: the first '>' outside a quoted value.
    let p = lt + 1, quote = null;
    for (; p < text.length; ++p) {
      const c = text[p];
      if (quote) { if (c === quote) quote = null; }
      else if (c === '"' || c === "'") quote = c;
      else if (c === ">") break;
    }
    if (p >= text.length) throw new Error("unclosed tag at " + lt);
    const tag = text.slice(lt, p + 1);
    i = p + 1;
    const name = /^<\/?\s*([\w:-]+)/.exec(tag);
    if (!name) throw new Error("bad tag " + tag.slice(0, 40));
    const closing = tag[1] === "/";
    const selfClosing = /\/\s*>$/.test(tag);
    if (name[1] === "title" || name[1] === "desc") {
      if (!selfClosing) skipping += closing ? -1 : 1;
      continue;
    }
    if (skipping > 0) continue;
    if (closing) {
      out += "</" + name[1] + ">";
      continue;
    }
    let rebuilt = "<" + name[1];
    const attr = /([^\s=/>]+)\s*=\s*("([^"]*)"|'([^']*)')/g;
    const body = tag.slice(name[0].length, selfClosing ? tag.lastIndexOf("/") : -1);
    for (let m; (m = attr.exec(body));) {
      let value = (m[3] !== undefined ? m[3] : m[4]).replace(/\s+/g, " ").trim();
      if (m[1] !== "id") value = shortNumbers(value);
      const q = value.includes('"') ? "'" : '"';
      rebuilt += " " + m[1] + "=" + q + value + q;
    }
    out += rebuilt + (selfClosing ? "/>" : ">");
  }
  return out;
}

function svgFiles(dir) {
  const found = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, e.name);
    if (e.isDirectory()) found.push(...svgFiles(path));
    else if (e.isFile() && e.name.endsWith(".svg")) found.push(path);
  }
  return found.sort();
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [artDir, outDir, indexFile] = process.argv.slice(2);
  if (!artDir || !outDir) {
    console.error("usage: node pack_art.mjs ART_DIR OUT_DIR [INDEX.json]");
    process.exit(2);
  }
  // The module checks the content against this list of the site's pictures
  // and their sizes, so it need not carry the pictures a second time.
  const index = {};
  rmSync(outDir, { recursive: true, force: true });
  let before = 0, after = 0;
  for (const file of svgFiles(artDir)) {
    const text = readFileSync(file, "utf8");
    let small;
    try {
      small = minifySvg(text);
    } catch (e) {
      console.error(`${file}: ${e.message}`);
      process.exit(1);
    }
    const target = join(outDir, relative(artDir, file));
    mkdirSync(dirname(target), { recursive: true });
    writeFileSync(target, small);
    const box = /viewBox="0 0 ([\d.]+)[ ,]+([\d.]+)"/.exec(small);
    if (!box) {
      console.error(`${file}: no viewBox "0 0 W H"`);
      process.exit(1);
    }
    index[relative(artDir, file).split("\\").join("/")] = [Number(box[1]), Number(box[2])];
    before += Buffer.byteLength(text);
    after += Buffer.byteLength(small);
  }
  if (indexFile) writeFileSync(indexFile, JSON.stringify(index));
  console.log(`pictures for the site: ${before} bytes minified to ${after}`);
}
