// The names the versions panel proposes when the user gives none.
import type { VersionRow } from "./types";

/** "v" and one more than the largest number that starts a row's label ("v3", "V 12 final"). */
export function nextMilestoneName(rows: readonly VersionRow[]): string {
  let max = 0;
  for (const r of rows) {
    const m = /^[vV]\s*(\d{1,4})/.exec((r.label ?? "").trim());
    if (m) max = Math.max(max, Number(m[1]));
  }
  return `v${max + 1}`;
}

export const variantCount = (rows: readonly VersionRow[]) => rows.filter((r) => r.kind === "variant").length;
