// Which automatic versions to remove: those younger than a day are all kept; older ones go in
// buckets (a local calendar day under 30 days, else a block of seven day numbers counted
// from the epoch) and only the newest of each bucket stays.
import type { VersionRow } from "./types";

const DAY_MS = 86_400_000;

function bucketOf(at: number, now: number): string | null {
  const age = now - at;
  if (age < DAY_MS) return null;
  if (age < 30 * DAY_MS) {
    const d = new Date(at);
    return `d${d.getFullYear()}-${d.getMonth()}-${d.getDate()}`;
  }
  return `w${Math.floor(Math.floor(at / DAY_MS) / 7)}`;
}

/** The ids of the automatic versions to remove. */
export function autoVersionsToRemove(rows: readonly VersionRow[], now: number): string[] {
  const autos = rows.filter((r) => r.kind === "auto").sort((a, b) => b.at - a.at);
  const seen = new Set<string>();
  const out: string[] = [];
  for (const r of autos) {
    const bucket = bucketOf(r.at, now);
    if (bucket === null) continue;
    if (seen.has(bucket)) out.push(r.id);
    else seen.add(bucket);
  }
  return out;
}
