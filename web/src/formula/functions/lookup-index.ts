// Indexes of the keys of a looked-up table, kept as long as the table's values are (a range's
// values live in the memo until a cell inside changes), so repeated exact lookups in the same
// table do not scan it each time. Each index answers exactly what the scan from the top would.
import { isError, isUncertain, type Scalar } from "../values";

export type MatchMode = "loose" | "strict";

/** Tables shorter than this are scanned: an index would not pay for itself. */
const MIN_ROWS = 64;

interface KeyIndex {
  /** First position of each key. */
  readonly first: Map<unknown, number>;
  /** First position of a blank, for the loose equality where a blank equals 0, FALSE and "". */
  readonly firstBlank: number;
}

const indexes = new WeakMap<readonly Scalar[], Map<string, KeyIndex | "seen">>();

function plain(v: Scalar): Scalar {
  return isUncertain(v) ? v.value : v;
}

/** The key under which loose equality files a value that is not blank. */
function looseKey(v: Scalar): number | string {
  if (typeof v === "string") return v.toLowerCase();
  if (typeof v === "boolean") return v ? 1 : 0;
  return plain(v) as number;
}

function isZeroLike(v: Scalar): boolean {
  return v === null || v === 0 || v === false || v === "" || (isUncertain(v) && v.value === 0);
}

function build(values: readonly Scalar[], stride: number, count: number, mode: MatchMode): KeyIndex {
  const first = new Map<unknown, number>();
  let firstBlank = -1;
  for (let i = 0; i < count; i++) {
    const v = values[i * stride] ?? null;
    if (isError(v)) continue;
    if (mode === "loose" && v === null) {
      if (firstBlank < 0) firstBlank = i;
      continue;
    }
    const key = mode === "loose" ? looseKey(v) : plain(v);
    if (!first.has(key)) first.set(key, i);
  }
  return { first, firstBlank };
}

function earliest(...positions: (number | undefined)[]): number {
  let best = -1;
  for (const p of positions) if (p !== undefined && p >= 0 && (best < 0 || p < best)) best = p;
  return best;
}

/**
 * The first of `count` positions (element i at values[i * stride]) whose value equals the needle,
 * or -1; null when the table is better scanned (small, or met for the first time).
 */
export function indexedMatch(values: readonly Scalar[], stride: number, count: number, needle: Scalar, mode: MatchMode): number | null {
  if (count < MIN_ROWS) return null;
  let byShape = indexes.get(values);
  if (!byShape) indexes.set(values, (byShape = new Map()));
  const shape = `${mode}:${stride}:${count}`;
  const known = byShape.get(shape);
  // A table looked up once is scanned; from the second lookup on it is indexed.
  if (known === undefined) {
    byShape.set(shape, "seen");
    return null;
  }
  let index = known;
  if (index === "seen") byShape.set(shape, (index = build(values, stride, count, mode)));
  if (mode === "strict") return earliest(index.first.get(plain(needle)));
  if (needle === null) return earliest(index.firstBlank, index.first.get(0), index.first.get(""));
  return earliest(index.first.get(looseKey(needle)), isZeroLike(needle) ? index.firstBlank : undefined);
}
