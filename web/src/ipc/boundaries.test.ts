// A page reaches the back end only through its module's api.ts: no other source file may
// import the calling layer, and each command of the back end's list is declared in exactly
// one api.ts, so its name, arguments and reply are written once.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { COMMAND_NAMES } from "./generated/commands";

const SRC = fileURLToPath(new URL("..", import.meta.url));
const CALLING_LAYER = /from\s+["'](?:\.\.?\/)+(?:ipc\/)?(?:invoke|transport)["']/;

function sourceFiles(): string[] {
  return readdirSync(SRC, { recursive: true, encoding: "utf8" })
    .filter((path) => /\.tsx?$/.test(path) && !/\.test\.tsx?$/.test(path))
    .map((path) => path.split("\\").join("/"));
}

describe("the calling layer", () => {
  it("is imported only by api.ts files and by ipc itself", () => {
    const offenders = sourceFiles().filter(
      (path) => !path.startsWith("ipc/") && !path.endsWith("/api.ts") && CALLING_LAYER.test(readFileSync(join(SRC, path), "utf8")),
    );
    expect(offenders).toEqual([]);
  });

  it("recognises an import of it from a page", () => {
    expect(CALLING_LAYER.test('import { invoke } from "../../ipc/invoke";')).toBe(true);
    expect(CALLING_LAYER.test('import { listen } from "../ipc/events";')).toBe(false);
  });
});

describe("the api.ts files", () => {
  // The name a call passes to invoke or invokeCreate, whatever reply type it declares.
  const CALL = /invoke(?:Create)?(?:<.*?>)?\(\s*"(cmd_[a-z0-9_]+)"/g;

  it("declare every command of the back end's list exactly once", () => {
    const declared = sourceFiles()
      .filter((path) => path.endsWith("/api.ts"))
      .flatMap((path) => [...readFileSync(join(SRC, path), "utf8").matchAll(CALL)].map((match) => match[1]));
    const known: ReadonlySet<string> = new Set(COMMAND_NAMES);
    expect(COMMAND_NAMES.filter((name) => declared.filter((d) => d === name).length !== 1)).toEqual([]);
    expect(declared.filter((name) => !known.has(name))).toEqual([]);
  });
});
