import { describe, expect, it } from "vitest";
import { fileNameFor } from "./saveFile";

describe("saved file names", () => {
  it.each([
    ["Rapport 2026", "pdf", "Rapport 2026.pdf"],
    ["a/b:c*?\"<>|\\d\u0001", "pdf", "a b c d.pdf"],
    ["   ", "zip", "document.zip"],
    ["Scan.PDF", "pdf", "Scan.PDF"],
    ["x".repeat(200), "png", `${"x".repeat(120)}.png`],
  ] as const)("%j as %s is %j", (name, kind, expected) => {
    expect(fileNameFor(name, kind)).toBe(expected);
  });
});
