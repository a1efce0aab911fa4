// The offline guide shipped under public/aide: every page the program opens exists in French
// and in English, each page says its language, and every link between pages lands on a page.
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { guidePageForRoute, localisedGuidePage } from "../app/helpPages";
import { ROUTES } from "../app/routes";

const SRC = resolve(__dirname, "..");
const AIDE = resolve(SRC, "..", "public", "aide");

/** The file the help window shows for a page argument, as the back end names it. */
function helpFile(page: string): string {
  const p = page.replace(/^\/+/, "").replace(/\/+$/, "");
  if (p === "") return join(AIDE, "index.html");
  return page.endsWith("/") || p === "en" ? join(AIDE, p, "index.html") : join(AIDE, `${p}.html`);
}

function walk(dir: string, found: string[] = []): string[] {
  for (const entry of readdirSync(dir)) {
    const path = join(dir, entry);
    if (statSync(path).isDirectory()) walk(path, found);
    else found.push(path);
  }
  return found;
}

/** Page arguments written as text in calls of the help command anywhere in the front end. */
function literalPages(): string[] {
  const calls = /(?:openHelp\(|cmd_help_open["'],\s*\{\s*page:\s*)\s*["'`]([^"'`]*)["'`]/g;
  return walk(SRC)
    .filter((file) => /\.tsx?$/.test(file) && !/\.test\.tsx?$/.test(file))
    .flatMap((file) => [...readFileSync(file, "utf8").matchAll(calls)].map((match) => match[1]));
}

/** Guide pages the frame maps to an English version (its table of English pages). */
const GUIDE_PAGES = ["", "guide/onboarding", "guide/raccourcis", "guide/themes", "guide/securite", "community/faq", "community/tickets"];

/** Every page argument the program can send, in each interface language. */
function openedPages(): string[] {
  const pages = new Set<string>(literalPages());
  for (const language of ["fr", "en"]) {
    for (const route of ROUTES) pages.add(guidePageForRoute(route, language));
    for (const page of GUIDE_PAGES) pages.add(localisedGuidePage(page, language));
  }
  return [...pages];
}

/** A French page's English counterpart: the frame's own mapping, else the same path under en/. */
const englishOf = (page: string) => (page.startsWith("en/") || page === "en" ? page : localisedGuidePage(page, "en") !== page ? localisedGuidePage(page, "en") : `en/${page}`);

describe("the offline guide", () => {
  it("has every page the program opens, in French and in English", () => {
    const pages = openedPages();
    expect(pages).toContain("modules/foldane");
    expect(pages).toContain("en/guide/shortcuts");
    const missing = pages.flatMap((page) => [page, englishOf(page)]).filter((page) => !existsSync(helpFile(page)));
    expect(missing).toEqual([]);
  });

  it("says each page's language, titles it, and links only to pages that exist", () => {
    const pages = walk(AIDE).filter((file) => file.endsWith(".html"));
    expect(pages.length).toBeGreaterThan(20);
    const problems: string[] = [];
    for (const file of pages) {
      const name = relative(AIDE, file);
      const text = readFileSync(file, "utf8");
      const lang = name.startsWith("en/") ? "en" : "fr";
      if (!text.includes(`<html lang="${lang}">`)) problems.push(`${name}: not marked ${lang}`);
      if (!/<title>[^<]+<\/title>/.test(text)) problems.push(`${name}: no title`);
      if (/<script/i.test(text)) problems.push(`${name}: a script`);
      if (!/hreflang="(en|fr)"/.test(text)) problems.push(`${name}: no link to the other language`);
      for (const [, target] of text.matchAll(/(?:href|src)="([^"]+)"/g)) {
        if (/^https:\/\//.test(target)) continue;
        const path = resolve(dirname(file), target.split("#")[0]);
        if (!path.startsWith(AIDE) || !existsSync(path)) problems.push(`${name}: broken link ${target}`);
      }
    }
    expect(problems).toEqual([]);
  });
});
