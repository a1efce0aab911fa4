// Lint of the front end: only what a reader would miss and tsc does not check (the rules of
// hooks, a promise nobody awaits or marks with `void`, a switch over a union that forgets a
// member). Layout, naming and style are left to review; the api.ts boundary is a Vitest check.
// Needs, as dev dependencies: eslint, typescript-eslint, eslint-plugin-react-hooks.
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/", "src/ipc/generated/", "bench/"] },
  {
    files: ["src/**/*.{ts,tsx}"],
    languageOptions: {
      parser: tseslint.parser,
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    plugins: { "react-hooks": reactHooks, "@typescript-eslint": tseslint.plugin },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "@typescript-eslint/no-floating-promises": "error",
      "@typescript-eslint/switch-exhaustiveness-check": ["error", { considerDefaultExhaustiveForUnions: true }],
    },
  },
);
