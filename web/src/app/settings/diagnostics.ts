// The diagnostics of the profile page: the database's sizes, the counts the modules declare,
// and the text the copy button puts on the clipboard for a support request.
import { byteSizeText } from "../../ui/byteSize";
import { modules, type DiagnosticCount } from "../moduleContract";
import type { StorageDiagnostics } from "../../storage/api";

/** One count of a module, null when it could not be read. */
export async function countOf(labelKey: string, copyLabel: string, read: () => Promise<readonly unknown[]>): Promise<DiagnosticCount> {
  try {
    return { labelKey, copyLabel, count: (await read()).length };
  } catch {
    return { labelKey, copyLabel, count: null };
  }
}

/** The declared counts, in the order of the modules; a module whose part fails gives none. */
export async function readModuleCounts(): Promise<DiagnosticCount[]> {
  const parts = await Promise.all(modules().map((module) => (module.diagnostics ? module.diagnostics().catch(() => []) : [])));
  return parts.flat();
}

/** "512 o", "1.0 Ko", "2.50 Mo", "1.00 Go" (in English, B, KB, MB, GB). */
export function formatBytes(bytes: number, language = "fr"): string {
  return byteSizeText(bytes, language);
}

export function diagnosticText(
  now: Date,
  version: string,
  userAgent: string,
  storage: StorageDiagnostics | null,
  counts: readonly DiagnosticCount[],
  label: (count: DiagnosticCount) => string,
): string {
  const size = (bytes: number | undefined) => (bytes === undefined ? "" : formatBytes(bytes));
  return [
    `VARELIX Diagnostic ${now.toISOString()}`,
    `App version : ${version}`,
    `User-Agent  : ${userAgent}`,
    "",
    `Data dir     : ${storage?.dataDir ?? ""}`,
    `DB size      : ${size(storage?.dbSizeBytes)}`,
    `DB WAL size  : ${size(storage?.dbWalSizeBytes)}`,
    `DB SHM size  : ${size(storage?.dbShmSizeBytes)}`,
    `DB TOTAL     : ${size(storage?.dbTotalBytes)}`,
    `Auth dir     : ${storage === null ? "" : storage.authDirExists ? "yes" : "no"}`,
    "",
    ...counts.map((count) => `${count.copyLabel ?? `${label(count)} : `}${count.count === null ? "n/a" : String(count.count)}`),
  ].join("\n");
}
