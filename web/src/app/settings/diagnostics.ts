// The diagnostics of the profile page: the database's sizes, five module counts, and the text
// the copy button puts on the clipboard for a support request.
import { byteSizeText } from "../../ui/byteSize";
import { listSpreadsheets } from "../../modules/tabrio/api";
import { listDocumentHeads } from "../../modules/scriva/api";
import { listNotes } from "../../modules/notella/api";
import { listEvents } from "../../modules/kalora/api";
import { listActions } from "../../modules/plan-action/api";
import type { StorageDiagnostics } from "../../storage/api";

/** A count that could not be read is null. */
export interface ModuleCounts {
  readonly documents: number | null;
  readonly notes: number | null;
  readonly spreadsheets: number | null;
  readonly upcomingEvents: number | null;
  readonly actions: number | null;
}

const HOURS_AHEAD = 720;

const countOf = async (read: () => Promise<readonly unknown[]>) => {
  try {
    return (await read()).length;
  } catch {
    return null;
  }
};

export async function readModuleCounts(now: number): Promise<ModuleCounts> {
  const [documents, notes, spreadsheets, upcomingEvents, actions] = await Promise.all([
    countOf(() => listDocumentHeads()),
    countOf(() => listNotes()),
    countOf(listSpreadsheets),
    countOf(() => listEvents({ from: now, to: now + HOURS_AHEAD * 3_600_000 })),
    countOf(async () => (await listActions({ limit: 200 })).actions),
  ]);
  return { documents, notes, spreadsheets, upcomingEvents, actions };
}

/** "512 o", "1.0 Ko", "2.50 Mo", "1.00 Go" (in English, B, KB, MB, GB). */
export function formatBytes(bytes: number, language = "fr"): string {
  return byteSizeText(bytes, language);
}

export function diagnosticText(now: Date, version: string, userAgent: string, storage: StorageDiagnostics | null, counts: ModuleCounts): string {
  const size = (bytes: number | undefined) => (bytes === undefined ? "" : formatBytes(bytes));
  const count = (value: number | null) => (value === null ? "n/a" : String(value));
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
    `SCRIVA docs        : ${count(counts.documents)}`,
    `Notella notes    : ${count(counts.notes)}`,
    `TABRIO sheets    : ${count(counts.spreadsheets)}`,
    `KALORA upcoming   : ${count(counts.upcomingEvents)}`,
    `Plan d'action   : ${count(counts.actions)}`,
  ].join("\n");
}
