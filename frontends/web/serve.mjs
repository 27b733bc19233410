// Serves the built page on 127.0.0.1 only.
//   node frontends/web/serve.mjs [SITE_DIR] [PORT]   (PORT 0: any free port)
// Prints "Keyhole is at http://127.0.0.1:PORT/" once it listens.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { resolve, extname, sep } from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

// Resolves with { server, url }.
export function serve(siteDir, port = 0) {
  const root = resolve(siteDir);
  const server = createServer(async (req, res) => {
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
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": TYPES[extname(file)] || "application/octet-stream", "Cache-Control": "no-store" });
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
