// A page reaches the back end only through its module's api.ts: no other source file may
// import the calling layer, so a command's name, arguments and reply are declared once.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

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
