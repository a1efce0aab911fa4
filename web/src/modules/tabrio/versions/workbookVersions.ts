// How the spreadsheet page shows a workbook's versions: the panel's rows, and for each
// version the number of cells whose value changed since the previous non-variant version.
import { type SpreadsheetSnapshot, type SpreadsheetSnapshotHead, snapshotSummaries } from "../api";
import { clipUtf8 } from "../../../ui/clipUtf8";
import type { VersionRow } from "../../../ui/versions/types";

/** The module's kind key for summaries, the summary cache and lineage. */
export const WORKBOOK_KIND = "tabrio";

/** The workbook name limit of the back end, in bytes of UTF-8. */
export const WORKBOOK_NAME_MAX_BYTES = 200;

/**
 * The name of a copy derived for an audience: the workbook's name, " — " and the audience,
 * cut to the name limit without splitting a character. The back end refuses a longer name
 * rather than cutting it, so the page cuts its own proposal.
 */
export const derivedName = (name: string, audience: string) =>
  clipUtf8(`${name} — ${audience}`, WORKBOOK_NAME_MAX_BYTES).trim();

export function toVersionRow(s: SpreadsheetSnapshotHead): VersionRow {
  const kind = s.kind === "auto" ? "auto" : s.kind === "variant" ? "variant" : "manual";
  return { id: s.id, at: s.snapshot_at, kind, label: s.label, detail: null };
}

/** The values of a version's cells by "sheet id:row:col"; empty when the payload cannot be read. */
export function cellValuesOfPayload(payloadJson: string): Map<string, string> {
  const out = new Map<string, string>();
  let payload: unknown;
  try {
    payload = JSON.parse(payloadJson);
  } catch {
    return out;
  }
  const cells = (payload as { cells?: unknown } | null)?.cells;
  if (!Array.isArray(cells)) return out;
  for (const c of cells as Record<string, unknown>[]) {
    if (typeof c !== "object" || c === null) continue;
    if (typeof c.sheet_id !== "string" || typeof c.row !== "number" || typeof c.col !== "number") continue;
    out.set(`${c.sheet_id}:${c.row}:${c.col}`, typeof c.value === "string" ? c.value : "");
  }
  return out;
}

export function countChangedCells(older: ReadonlyMap<string, string>, newer: ReadonlyMap<string, string>): number {
  let n = 0;
  for (const [key, value] of newer) if (older.get(key) !== value) n++;
  for (const key of older.keys()) if (!newer.has(key)) n++;
  return n;
}

/** The change detail of a row: a count of changed cells, or null for none. */
export type ChangeCount = number | null;

/**
 * The panel's rows in ascending time with their change counts: a variant gets none and does
 * not break the chain; the first other version gets none.
 */
export function versionRowsWithCounts(snapshots: readonly SpreadsheetSnapshot[]): { row: VersionRow; changed: ChangeCount }[] {
  const ordered = snapshots.map((s, i) => ({ s, i })).sort((a, b) => a.s.snapshot_at - b.s.snapshot_at || a.i - b.i);
  let previous: Map<string, string> | null = null;
  return ordered.map(({ s }) => {
    const row = toVersionRow(s);
    if (row.kind === "variant") return { row, changed: null };
    const map = cellValuesOfPayload(s.payload_json);
    const changed = previous === null ? null : countChangedCells(previous, map);
    previous = map;
    return { row, changed };
  });
}

/** The summaries of every workbook, as the summary badges take them. */
export async function loadWorkbookVersionSummaries() {
  return (await snapshotSummaries()).map((s) => ({
    id: s.spreadsheet_id,
    summary: { versions: s.versions, milestones: s.milestones, variants: s.variants, lastMilestone: s.last_milestone, lastAt: s.last_at },
  }));
}
