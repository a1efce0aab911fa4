// The shell knows the modules only through their declarations: no file under app/ imports
// one, whether by a static import, a re-export or a loader. A module reaches another only
// through its public face (`modules/<name>/index.ts`, or its `module.ts` declaration), the
// modules' imports run one way only, and a declaration holds its page only by the loader.
import { readdirSync, readFileSync, statSync } from "node:fs";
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

/** The module a path of modules/ belongs to, or null for the files beside the modules. */
function moduleOf(path: string): string | null {
  const parts = relative(MODULES, path).split(/[\\/]/);
  return parts.length > 1 ? parts[0] : null;
}

/** The public faces of `module`, as import paths. */
const faces = (module: string) => [join(MODULES, module, "index"), join(MODULES, module, "module")];

/** What the files of modules/ import of another module: [file, specifier, imported module, through its face]. */
export function crossImports(files: readonly { path: string; text: string }[]): { file: string; specifier: string; target: string; face: boolean }[] {
  return files.flatMap(({ path, text }) => {
    const own = moduleOf(path);
    if (own === null) return [];
    return moduleImports(path, text).flatMap((specifier) => {
      const named = resolve(dirname(path), specifier).replace(/\.(tsx?|css)$/, "");
      // A module's folder named alone is its index.ts.
      const resolved = dirname(named) === MODULES && statSync(named, { throwIfNoEntry: false })?.isDirectory() ? join(named, "index") : named;
      const target = moduleOf(resolved);
      if (target === null || target === own) return [];
      return [{ file: relative(MODULES, path), specifier, target, face: faces(target).includes(resolved) }];
    });
  });
}

/** The imports that close a cycle among the modules: each edge [from, to] that lies on one. */
export function cyclicEdges(edges: readonly (readonly [string, string])[]): string[] {
  const next = new Map<string, Set<string>>();
  for (const [from, to] of edges) next.set(from, (next.get(from) ?? new Set()).add(to));
  const reaches = (from: string, to: string) => {
    const seen = new Set<string>();
    const stack = [from];
    while (stack.length > 0) {
      const at = stack.pop()!;
      if (at === to) return true;
      if (seen.has(at)) continue;
      seen.add(at);
      stack.push(...(next.get(at) ?? []));
    }
    return false;
  };
  return [...new Set(edges.filter(([from, to]) => reaches(to, from)).map(([from, to]) => `${from} -> ${to}`))].sort();
}

const moduleFiles = () => sources(MODULES).map((path) => ({ path, text: readFileSync(path, "utf8") }));

describe("the modules' boundaries", () => {
  it("tell an import through a module's face from one into its insides, and find the cycles", () => {
    const at = (path: string, text: string) => ({ path: join(MODULES, path), text });
    const found = crossImports([
      at("deckaro/book/picker.ts", 'import { listDocumentHeads } from "../../scriva";\nimport { getDocument } from "../../scriva/api";'),
      at("tabrio/page/chart.tsx", 'import { SlideChart } from "../../deckaro/index";\nimport { x } from "../api";\nimport { pdf } from "../../pdf/module";'),
      at("index.ts", 'import { scriva } from "./scriva/module";'),
    ]);
    expect(found.map(({ file, target, face }) => [file, target, face])).toEqual([
      ["deckaro/book/picker.ts", "scriva", true],
      ["deckaro/book/picker.ts", "scriva", false],
      ["tabrio/page/chart.tsx", "deckaro", true],
      ["tabrio/page/chart.tsx", "pdf", true],
    ]);
    expect(cyclicEdges([["deckaro", "scriva"], ["scriva", "lineage"], ["tabrio", "deckaro"], ["deckaro", "tabrio"]])).toEqual(["deckaro -> tabrio", "tabrio -> deckaro"]);
  });

  it("find no module importing another's insides: only its index.ts or module.ts", () => {
    const inside = crossImports(moduleFiles())
      .filter((found) => !found.face)
      .map(({ file, specifier, target }) => `${file} imports "${specifier}": import it from modules/${target}/index.ts (add it there if ${target} does not offer it yet), or move what both use into web/src/ui/`);
    expect(inside).toEqual([]);
  });

  it("find the modules importing one another one way only", () => {
    const edges = crossImports(moduleFiles()).map(({ target, file }) => [file.split("/")[0], target] as const);
    expect(cyclicEdges(edges), "these imports run back up among the modules: move what both use into web/src/ui/ or the contract, or reach it through the shell").toEqual([]);
  });

  it("find every declaration holding its page only by its loader, and no file of a module importing its declaration", () => {
    const found = moduleFiles().flatMap(({ path, text }) => {
      const own = moduleOf(path);
      if (own === null || path.includes(".test.")) return [];
      const declaration = join(MODULES, own, "module");
      const imports = [...text.matchAll(SPECIFIER)].map((match) => match[1]).filter((specifier) => specifier.startsWith("."));
      const resolved = (specifier: string) => resolve(dirname(path), specifier).replace(/\.(tsx?)$/, "");
      if (resolved(path) === declaration) {
        const loaded = [...text.matchAll(/load:\s*\(\)\s*=>\s*import\(\s*["']([^"']+)["']/g)].map((match) => resolved(match[1]));
        const statics = [...text.matchAll(/(?:\bfrom\s*|\bimport\s+)["']([^"']+)["']/g)].map((match) => resolved(match[1]));
        return statics.filter((target) => loaded.includes(target)).map((target) => `${own}/module.ts imports its page ${relative(MODULES, target)} besides loading it`);
      }
      return imports.filter((specifier) => resolved(specifier) === declaration).map(() => `${relative(MODULES, path)} imports its own declaration: move what it needs of module.ts into a file both import`);
    });
    expect(found).toEqual([]);
  });
});
