// Writes the site's page with its first screen in it: the game module is run
// once under node, as a first visit starts it, and what it shows first (the
// loader) goes into the page's head as a display list, with a preload link
// for each of its pictures. The page fetches those pictures at once (unless
// copies of them kept from an earlier visit will serve) and draws
// the list while the module still downloads and compiles, so that once the
// game has started its first frame finds its pictures loaded and rasterised.
//   node frontends/web/first_screen.mjs PAGE_TEMPLATE MODULE_JS OUT_HTML
// The template holds the mark <!--@KEYHOLE_FIRST_SCREEN@--> where the links and the list go.
import { readFileSync, writeFileSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const MARK = "<!--@KEYHOLE_FIRST_SCREEN@-->";

// The first display list of a fresh game (no save), from the built module.
export async function firstScreen(moduleJs) {
  const createKeyhole = createRequire(import.meta.url)(resolve(moduleJs));
  const errors = [];
  const module = await createKeyhole({
    wasmBinary: readFileSync(moduleJs.replace(/\.js$/, ".wasm")),
    keyholePage: {},
    print: () => {},
    printErr: (line) => errors.push(line),
  });
  if (module.ccall("keyhole_start", "number", [], []) !== 0) {
    throw new Error(`${moduleJs}: the game does not start: ${errors.join(" ") || "no reason given"}`);
  }
  return JSON.parse(module.ccall("keyhole_display_list", "string", ["number"], [1]));
}

// The page with the list and the links in place of the mark.
export function withFirstScreen(page, items, artBase = "art/") {
  if (!page.includes(MARK)) throw new Error(`the page has no mark ${MARK}`);
  const pictures = [...new Set(items.filter((d) => d.t === "image").map((d) => d.src))];
  const links = pictures.map((p) => `<link rel="preload" as="image" href="${artBase}${p.split("/").map(encodeURIComponent).join("/")}">`);
  // "<" written as an escape: nothing in the list can end the script element.
  const list = JSON.stringify(items).replace(/</g, "\\u003c");
  // The links in a template: the page's head puts them in unless copies of
  // the pictures kept from an earlier visit will be drawn instead.
  return page.replace(MARK, [`<template id="first-screen-pictures">${links.join("")}</template>`,
                             `<script type="application/json" id="first-screen">${list}</script>`].join("\n"));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [template, moduleJs, out] = process.argv.slice(2);
  if (!template || !moduleJs || !out) {
    console.error("usage: node first_screen.mjs PAGE_TEMPLATE MODULE_JS OUT_HTML");
    process.exit(2);
  }
  try {
    if (!existsSync(moduleJs)) throw new Error(`${moduleJs}: the game module is not built`);
    const page = withFirstScreen(readFileSync(template, "utf8"), await firstScreen(moduleJs));
    // Left alone when unchanged: the site's version stays as it was.
    if (!existsSync(out) || readFileSync(out, "utf8") !== page) writeFileSync(out, page);
  } catch (e) {
    console.error(`keyhole: first screen: ${e.message}`);
    process.exit(1);
  }
}
