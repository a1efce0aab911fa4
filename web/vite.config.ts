// Build of the single-page front end; its output is embedded into the executable,
// so asset names stay relative and no external URL is ever referenced.
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: "./",
  worker: { format: "es" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    // Some engine cases do millions of steps on purpose (budgets, long lists): on a loaded
    // CI machine they need more than the default 5 s to finish; correctness, not speed, is tested.
    testTimeout: 30_000,
  },
});
