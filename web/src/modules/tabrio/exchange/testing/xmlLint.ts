// Every XML part of a package checked by xmllint, the judge of well-formedness the tests trust.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import JSZip from "jszip";

/** Every XML part of a package that xmllint refuses, with its complaint. */
export async function badXmlParts(pkg: Uint8Array): Promise<string[]> {
  const zip = await JSZip.loadAsync(pkg);
  const dir = mkdtempSync(join(tmpdir(), "varelix-xml-"));
  try {
    const bad: string[] = [];
    for (const name of Object.keys(zip.files).filter((n) => /\.(xml|rels)$/.test(n))) {
      const file = join(dir, name.replace(/[/[\]]/g, "_"));
      writeFileSync(file, await zip.file(name)!.async("uint8array"));
      try {
        execFileSync("xmllint", ["--noout", file], { stdio: "pipe" });
      } catch (error) {
        bad.push(`${name}: ${String((error as { stderr?: Buffer }).stderr ?? error)}`);
      }
    }
    return bad;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
