// Deck versions as the shared panel sees them, and what changed between two of them,
// slide by slide.
import type { DeckSnapshot, DeckSnapshotHead } from "../api";
import type { VersionKind, VersionRow } from "../../../ui/versions/types";

export const DECK_KIND = "deck";

export function toVersionEntry(s: DeckSnapshotHead): Omit<VersionRow, "detail"> {
  const kind: VersionKind = s.kind === "auto" ? "auto" : s.kind === "variant" ? "variant" : "manual";
  return { id: s.id, at: s.snapshot_at, kind, label: s.label ?? null };
}

interface SlidesView {
  readonly slides: Map<string, string>;
  readonly frame: string;
}

export function slidesView(deckJson: string): SlidesView {
  let parsed: unknown;
  try {
    parsed = JSON.parse(deckJson);
  } catch {
    return { slides: new Map(), frame: "" };
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return { slides: new Map(), frame: JSON.stringify(parsed) };
  const { slides, ...frame } = parsed as Record<string, unknown>;
  const map = new Map<string, string>();
  if (Array.isArray(slides)) slides.forEach((s, n) => map.set(typeof (s as { id?: unknown })?.id === "string" ? (s as { id: string }).id : `#${n}`, JSON.stringify(s)));
  return { slides: map, frame: JSON.stringify(frame) };
}

export interface SlideChanges {
  readonly changed: number;
  readonly added: number;
  readonly removed: number;
  readonly frame: boolean;
}

export function compareViews(older: SlidesView, newer: SlidesView): SlideChanges {
  let changed = 0, added = 0, removed = 0;
  for (const [key, text] of newer.slides) {
    const was = older.slides.get(key);
    if (was === undefined) added += 1;
    else if (was !== text) changed += 1;
  }
  for (const key of older.slides.keys()) if (!newer.slides.has(key)) removed += 1;
  return { changed, added, removed, frame: older.frame !== newer.frame };
}

/** Each snapshot with its changes since the previous non-variant one (null: none to compare). */
export function describeSnapshots(snapshots: readonly DeckSnapshot[]): { snapshot: DeckSnapshot; changes: SlideChanges | null }[] {
  const ordered = [...snapshots].sort((a, b) => a.snapshot_at - b.snapshot_at);
  let previous: SlidesView | null = null;
  return ordered.map((snapshot) => {
    if (snapshot.kind === "variant") return { snapshot, changes: null };
    const view = slidesView(snapshot.deck_json);
    const changes = previous === null ? null : compareViews(previous, view);
    previous = view;
    return { snapshot, changes };
  });
}
