// The order of a folder listing: folders first whatever the direction, then by name, time or
// size; equal items keep the order of the reply.
import type { FsEntry } from "../api";

export type ListingColumn = "name" | "mtime" | "size";
export type Direction = "asc" | "desc";
export interface ListingSort {
  readonly column: ListingColumn;
  readonly direction: Direction;
}

const collators = new Map<string, Intl.Collator>();

/**
 * Names compare as the interface language orders them, never by the system's locale (under
 * "C" that would put "Été" before "archives"). The page's lang names the interface language.
 */
function collatorFor(language: string): Intl.Collator {
  let collator = collators.get(language);
  if (!collator) {
    collator = new Intl.Collator(language || "en", { sensitivity: "base" });
    collators.set(language, collator);
  }
  return collator;
}

function compareBy(column: ListingColumn, a: FsEntry, b: FsEntry, language: string): number {
  switch (column) {
    case "name":
      return collatorFor(language).compare(a.name, b.name);
    case "mtime":
      return a.mtime - b.mtime;
    case "size":
      return (a.size ?? 0) - (b.size ?? 0);
  }
}

export function sortListing(items: readonly FsEntry[], sort: ListingSort, language = globalThis.document?.documentElement.lang ?? ""): FsEntry[] {
  const sign = sort.direction === "asc" ? 1 : -1;
  return [...items].sort((a, b) => {
    if (a.kind !== b.kind) return a.kind === "folder" ? -1 : 1;
    return sign * compareBy(sort.column, a, b, language);
  });
}

/** Clicking the active column flips it; another column starts ascending. */
export function nextSort<C extends string>(sort: { column: C; direction: Direction }, column: C): { column: C; direction: Direction } {
  return sort.column === column ? { column, direction: sort.direction === "asc" ? "desc" : "asc" } : { column, direction: "asc" };
}
