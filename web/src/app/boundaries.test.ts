// The shell knows the modules only through their declarations: no file under app/ imports
// one, whether by a static import, a re-export or a loader.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const APP = resolve(__dirname);
const MODULES = resolve(__dirname, "../modules");
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+)["']([^"']+)["']/g;

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(ts|tsx)$/.test(entry.name) ? [path] : [];
  });
}

/** The imports of `text`, written in `file`, that lead into modules/. */
export function moduleImports(file: string, text: string): string[] {
  return [...text.matchAll(SPECIFIER)]
    .map((match) => match[1])
    .filter((specifier) => specifier.startsWith(".") && !relative(MODULES, resolve(dirname(file), specifier)).startsWith(".."));
}

describe("the shell's boundary", () => {
  it("catches each form of import of a module", () => {
    const file = join(APP, "frame", "Frame.tsx");
    const text = [
      'import { x } from "../../modules/notella/api";',
      'export { y } from "../../modules/tabrio/api";',
      'const page = () => import("../../modules/home/HomePage");',
      'import "../../modules/pdf/page.css";',
      'import { z } from "../routes";',
      'import { w } from "../../ui/controls";',
    ].join("\n");
    expect(moduleImports(file, text)).toEqual(["../../modules/notella/api", "../../modules/tabrio/api", "../../modules/home/HomePage", "../../modules/pdf/page.css"]);
  });

  it("finds no file under app/ importing a module", () => {
    const offending = sources(APP)
      .filter((file) => file !== __filename)
      .flatMap((file) => moduleImports(file, readFileSync(file, "utf8")).map((specifier) => `${relative(APP, file)}: ${specifier}`));
    expect(offending).toEqual([]);
  });
});
