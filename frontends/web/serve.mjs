// Serves the built site on 127.0.0.1 only, as a static host should: each
// file with its content type, the build's brotli (.br) or gzip (.gz) copy
// when the browser accepts it, and cache headers that make the browser ask
// again each time (an unchanged file costs a 304), so a new build's service
// worker and files are seen on the next start.
//   node frontends/web/serve.mjs [SITE_DIR] [PORT]   (PORT 0: any free port)
// Prints "Keyhole is at http://127.0.0.1:PORT/" once it listens.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { resolve, extname, sep } from "node:path";
import { fileURLToPath } from "node:url";

export const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
  ".txt": "text/plain; charset=utf-8",
};

// The encodings the build writes, best first: [Accept-Encoding token, suffix].
const ENCODINGS = [["br", ".br"], ["gzip", ".gz"]];

function accepted(header) {
  const ok = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => /^\s*q=([\d.]+)/.exec(p)).find(Boolean);
    if (name && !(q && Number(q[1]) === 0)) ok.add(name);
  }
  return ok;
}

// The file to send for a request: the compressed copy the browser accepts
// when the build wrote one, else the file itself. The smallest wins (a PNG
// gains nothing); a copy older than its file (the file changed since the
// site was packed) is passed over.
async function representation(file, acceptEncoding) {
  const s = await stat(file);
  if (!s.isFile()) throw new Error("not a file");
  let best = { path: file, encoding: null, stat: s };
  const ok = accepted(acceptEncoding);
  for (const [name, suffix] of ENCODINGS) {
    if (!ok.has(name)) continue;
    try {
      const c = await stat(file + suffix);
      if (c.isFile() && c.mtimeMs >= s.mtimeMs && c.size < best.stat.size) best = { path: file + suffix, encoding: name, stat: c };
    } catch {
      // not written for this file
    }
  }
  return best;
}

// Resolves with { server, url }.
export function serve(siteDir, port = 0) {
  const root = resolve(siteDir);
  const server = createServer(async (req, res) => {
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    } catch {
      res.writeHead(400).end("bad address");
      return;
    }
    if (path.endsWith("/")) path += "index.html";
    const file = resolve(root, "." + path);
    // Nothing outside the site's folder is ever served.
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(404).end("not found");
      return;
    }
    try {
      const r = await representation(file, req.headers["accept-encoding"]);
      const etag = `"${r.stat.size.toString(36)}-${Math.floor(r.stat.mtimeMs).toString(36)}${r.encoding ? "-" + r.encoding : ""}"`;
      const headers = {
        "Content-Type": TYPES[extname(file)] || "application/octet-stream",
        // Kept, but asked for again each time: an update is never missed.
        "Cache-Control": "no-cache",
        ETag: etag,
        Vary: "Accept-Encoding",
        "X-Content-Type-Options": "nosniff",
      };
      if (r.encoding) headers["Content-Encoding"] = r.encoding;
      if (req.headers["if-none-match"] === etag) {
        res.writeHead(304, headers).end();
        return;
      }
      const body = req.method === "HEAD" ? null : await readFile(r.path);
      headers["Content-Length"] = r.stat.size;
      res.writeHead(200, headers);
      res.end(body);
    } catch {
      res.writeHead(404).end("not found");
    }
  });
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => ok({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const site = process.argv[2] || "build/web/site";
  const port = Number(process.argv[3] || 8080);
  serve(site, port)
    .then(({ url }) => console.log(`Keyhole is at ${url} (Ctrl-C stops it)`))
    .catch((e) => {
      console.error(`keyhole: cannot serve ${site} on 127.0.0.1:${port}: ${e.message}`);
      process.exit(1);
    });
}
