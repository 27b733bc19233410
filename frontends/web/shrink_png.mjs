// Writes a PNG again, smaller, with the same pixels: the picture tool's
// PNGs are quick to write but loosely packed, and the site's icons are
// downloaded by every phone that installs the game. Each row gets the
// filter that leaves the smallest numbers, an opaque picture drops its alpha
// channel, and the whole is deflated at zlib's best level.
//   node frontends/web/shrink_png.mjs FILE.png...   (each file rewritten in place)
import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync, inflateSync, crc32 } from "node:zlib";

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function chunks(png) {
  if (!png.subarray(0, 8).equals(SIGNATURE)) throw new Error("not a PNG");
  const out = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    out.push({ type: png.toString("latin1", at + 4, at + 8), data: png.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  return out;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0);
  return Buffer.concat([head, data, crc]);
}

const paeth = (a, b, c) => {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
};

// Filter f of a row (bpp bytes a pixel) given the raw row above; returns the
// filtered bytes, or (decode) undoes it in place.
function filterRow(f, row, above, bpp, decode) {
  const out = decode ? row : Buffer.alloc(row.length);
  for (let i = 0; i < row.length; ++i) {
    const a = i >= bpp ? (decode ? out[i - bpp] : row[i - bpp]) : 0;
    const b = above ? above[i] : 0;
    const c = i >= bpp && above ? above[i - bpp] : 0;
    const predicted = f === 0 ? 0 : f === 1 ? a : f === 2 ? b : f === 3 ? (a + b) >> 1 : paeth(a, b, c);
    out[i] = decode ? (row[i] + predicted) & 255 : (row[i] - predicted) & 255;
  }
  return out;
}

// The RGBA or RGB rows of an 8-bit, non-interlaced PNG of that colour type.
export function decodePng(png) {
  const parts = chunks(png);
  const ihdr = parts.find((c) => c.type === "IHDR").data;
  const width = ihdr.readUInt32BE(0), height = ihdr.readUInt32BE(4);
  const [depth, colour, , , interlace] = ihdr.subarray(8, 13);
  if (depth !== 8 || (colour !== 6 && colour !== 2) || interlace !== 0) {
    throw new Error(`only 8-bit RGB or RGBA pictures without interlacing (depth ${depth}, colour type ${colour})`);
  }
  const bpp = colour === 6 ? 4 : 3;
  const data = inflateSync(Buffer.concat(parts.filter((c) => c.type === "IDAT").map((c) => c.data)));
  const rows = [];
  for (let y = 0; y < height; ++y) {
    const at = y * (width * bpp + 1);
    const row = Buffer.from(data.subarray(at + 1, at + 1 + width * bpp));
    rows.push(filterRow(data[at], row, rows[y - 1], bpp, true));
  }
  return { width, height, bpp, rows };
}

export function shrinkPng(png) {
  let { width, height, bpp, rows } = decodePng(png);
  if (bpp === 4 && rows.every((r) => { for (let i = 3; i < r.length; i += 4) if (r[i] !== 255) return false; return true; })) {
    rows = rows.map((r) => {
      const rgb = Buffer.alloc(width * 3);
      for (let x = 0; x < width; ++x) r.copy(rgb, 3 * x, 4 * x, 4 * x + 3);
      return rgb;
    });
    bpp = 3;
  }
  const filtered = rows.map((row, y) => {
    let best = null, bestCost = Infinity;
    for (let f = 0; f < 5; ++f) {
      const out = filterRow(f, row, rows[y - 1], bpp, false);
      let cost = 0;
      for (const v of out) cost += v < 128 ? v : 256 - v;
      if (cost < bestCost) [best, bestCost] = [Buffer.concat([Buffer.from([f]), out]), cost];
    }
    return best;
  });
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, bpp === 4 ? 6 : 2, 0, 0, 0], 8);
  const idat = deflateSync(Buffer.concat(filtered), { level: 9, memLevel: 9 });
  const out = Buffer.concat([SIGNATURE, chunk("IHDR", ihdr), chunk("IDAT", idat), chunk("IEND", Buffer.alloc(0))]);
  return out.length < png.length ? out : png;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  for (const file of process.argv.slice(2)) {
    try {
      writeFileSync(file, shrinkPng(readFileSync(file)));
    } catch (e) {
      console.error(`${file}: ${e.message}`);
      process.exit(1);
    }
  }
}
