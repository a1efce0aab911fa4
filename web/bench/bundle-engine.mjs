// Our formula engine as the program ships it: bundled by Vite into one CommonJS file that Node
// loads itself, in `outDir`. Shared by the benchmarks run by vitest and those run by Node alone.
import { createRequire } from "node:module";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

export async function bundledFormula(outDir) {
  await build({
    configFile: false,
    logLevel: "silent",
    build: {
      outDir,
      minify: false,
      lib: { entry: fileURLToPath(new URL("../src/formula/index.ts", import.meta.url)), formats: ["cjs"], fileName: () => "formula.cjs" },
    },
  });
  return createRequire(import.meta.url)(join(outDir, "formula.cjs"));
}
