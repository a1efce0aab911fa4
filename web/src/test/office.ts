// Conversions by the office suite for the tests: files written by the tests are turned into
// the formats the import reads, and our exports into PDF whose text is then extracted.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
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

/** Converts every file of `files` (name to bytes) to `target` in one run of the office suite; answers the results by name. */
export function convertAll(files: Readonly<Record<string, Uint8Array | string>>, target: string): Record<string, Uint8Array> {
  const dir = mkdtempSync(join(tmpdir(), "varelix-office-"));
  const profile = `-env:UserInstallation=file://${join(dir, "profile")}`;
  const names = Object.keys(files);
  for (const name of names) writeFileSync(join(dir, name), files[name]!);
  try {
    execFileSync("soffice", [profile, "--headless", "--convert-to", target, "--outdir", join(dir, "out"), ...names.map((n) => join(dir, n))], { stdio: "ignore", timeout: 180_000 });
    return Object.fromEntries(names.map((name) => [name, new Uint8Array(readFileSync(join(dir, "out", name.replace(/\.[^.]+$/, `.${target.split(":")[0]}`))))]));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** The Python that has python-docx, the independent DOCX reader, or null. */
const docxPython = ["/usr/bin/python3", "python3"].find((python) => {
  try {
    execFileSync(python, ["-c", "import docx"], { stdio: "ignore", timeout: 30_000 });
    return true;
  } catch {
    return false;
  }
});
export const docxReaderAvailable = docxPython !== undefined;

/** What python-docx reads of a Word file (see docxOutline.py; the tests run in web/). */
export function docxOutline(bytes: Uint8Array): DocxOutline {
  const dir = mkdtempSync(join(tmpdir(), "varelix-docx-"));
  try {
    writeFileSync(join(dir, "in.docx"), bytes);
    return JSON.parse(execFileSync(docxPython!, [join(process.cwd(), "src/test/docxOutline.py"), join(dir, "in.docx")], { encoding: "utf-8", timeout: 60_000 })) as DocxOutline;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export interface DocxParagraph {
  readonly kind: "p";
  readonly style: string;
  readonly text: string;
  readonly runs: readonly [string, readonly string[]][];
  readonly links: readonly [string, string][];
  readonly level: number | null;
}
export interface DocxTable {
  readonly kind: "table";
  readonly rows: readonly { header: boolean; cells: readonly { text: string; span: number; vmerge: string | null }[] }[];
}
export interface DocxOutline {
  readonly body: readonly (DocxParagraph | DocxTable)[];
  readonly header: { text: string; page: boolean };
  readonly footer: { text: string; page: boolean };
  readonly footnotes: readonly string[];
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

/**
 * Converts every file of `inputs` (name → content) to `target` in one run of the office suite,
 * which starts once for them all; `infilter` names the import filter and its options for text
 * files. Answers the converted files by input name.
 */
export function convertMany(inputs: Readonly<Record<string, Uint8Array | string>>, target: string, infilter?: string, opts: { recalculate?: boolean } = {}): Record<string, Uint8Array> {
  const dir = mkdtempSync(join(tmpdir(), "varelix-office-"));
  const profile = `-env:UserInstallation=file://${join(dir, "profile")}`;
  if (opts.recalculate) {
    // The suite keeps the values a file carries unless told to compute every formula on loading.
    mkdirSync(join(dir, "profile", "user"), { recursive: true });
    const mode = (name: string) => `<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="${name}" oor:op="fuse"><value>0</value></prop></item>`;
    writeFileSync(
      join(dir, "profile", "user", "registrymodifications.xcu"),
      `<?xml version="1.0" encoding="UTF-8"?><oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">${mode("OOXMLRecalcMode")}${mode("ODFRecalcMode")}</oor:items>`,
    );
  }
  const names = Object.keys(inputs);
  for (const name of names) writeFileSync(join(dir, name), inputs[name]!);
  try {
    const out = join(dir, "out");
    execFileSync("soffice", [profile, "--headless", ...(infilter ? [`--infilter=${infilter}`] : []), "--convert-to", target, "--outdir", out, ...names.map((n) => join(dir, n))], { stdio: "ignore", timeout: 180_000 });
    const ext = target.split(":")[0]!;
    return Object.fromEntries(names.map((n) => [n, new Uint8Array(readFileSync(join(out, n.replace(/\.[^.]+$/, `.${ext}`))))]));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
