// Debian's chromium, headless, for the tests of the page and its pictures.
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

export function findChromium() {
  if (process.env.KEYHOLE_CHROMIUM) return process.env.KEYHOLE_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", 'command -v "$0"', name], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on PATH (apt-get install chromium)");
}

export function launchChromium(extraArgs = []) {
  const args = [...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // chromium refuses root otherwise
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}
