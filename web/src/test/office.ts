// Conversions by the office suite for the tests: files written by the tests are turned into
// the formats the import reads, and our exports into PDF whose text is then extracted.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const officeAvailable = (() => {
  try {
    execFileSync("soffice", ["--version"], { stdio: "ignore", timeout: 60_000 });
    return true;
  } catch {
    return false;
  }
})();

/** Converts `bytes` (named `name`) to each of `targets` ("xlsx", "pdf", …) and answers the files. */
export function convert(name: string, bytes: Uint8Array | string, targets: readonly string[]): Record<string, Uint8Array> {
  const dir = mkdtempSync(join(tmpdir(), "varelix-office-"));
  // A profile of its own, so that a running office program or another test does not block it.
  const profile = `-env:UserInstallation=file://${join(dir, "profile")}`;
  writeFileSync(join(dir, name), bytes);
  const out: Record<string, Uint8Array> = {};
  try {
    for (const target of targets) {
      execFileSync("soffice", [profile, "--headless", "--convert-to", target, "--outdir", dir, join(dir, name)], { stdio: "ignore", timeout: 120_000 });
      out[target] = new Uint8Array(readFileSync(join(dir, name.replace(/\.[^.]+$/, `.${target.split(":")[0]}`))));
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  return out;
}

/** The text of a PDF, by pdftotext. */
export function pdfText(pdf: Uint8Array): string {
  const dir = mkdtempSync(join(tmpdir(), "varelix-pdf-"));
  try {
    writeFileSync(join(dir, "in.pdf"), pdf);
    return execFileSync("pdftotext", ["-layout", join(dir, "in.pdf"), "-"], { encoding: "utf-8", timeout: 60_000 });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
