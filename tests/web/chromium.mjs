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

// A browser with a profile of its own on disk, as a phone's browser keeps
// one: unlike an incognito-like context it keeps its caches between pages,
// compiled code included. Resolves with { context, close }; close() also
// removes the profile.
export async function launchChromiumProfile(options = {}, extraArgs = []) {
  const { mkdtemp, rm } = await import("node:fs/promises");
  const { tmpdir } = await import("node:os");
  const { join } = await import("node:path");
  const dir = await mkdtemp(join(tmpdir(), "keyhole-profile-"));
  const args = [...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  try {
    const context = await chromium.launchPersistentContext(dir, { executablePath: findChromium(), headless: true, args, ...options });
    return { context, close: async () => { await context.close(); await rm(dir, { recursive: true, force: true }); } };
  } catch (e) {
    await rm(dir, { recursive: true, force: true });
    throw e;
  }
}
