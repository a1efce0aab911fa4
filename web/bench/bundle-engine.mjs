// Our code as the program ships it: bundled by Vite into one CommonJS file that Node loads
// itself, in `outDir`. Shared by the benchmarks run by vitest and those run by Node alone.
import { createRequire } from "node:module";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

/** The module at `entry` (relative to this folder) bundled with all it imports, dynamic imports included. */
export async function bundled(entry, outDir, name) {
  await build({
    configFile: false,
    logLevel: "silent",
    build: {
      outDir,
      minify: false,
      emptyOutDir: false,
      rolldownOptions: { output: { codeSplitting: false } },
      lib: { entry: fileURLToPath(new URL(entry, import.meta.url)), formats: ["cjs"], fileName: () => `${name}.cjs` },
    },
  });
  return createRequire(import.meta.url)(join(outDir, `${name}.cjs`));
}

export const bundledFormula = (outDir) => bundled("../src/formula/index.ts", outDir, "formula");
