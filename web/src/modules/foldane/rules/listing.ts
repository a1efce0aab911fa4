// The order of a folder listing: folders first whatever the direction, then by name, time or
// size; equal items keep the order of the reply.
import type { FsEntry } from "../api";

export type ListingColumn = "name" | "mtime" | "size";
export type Direction = "asc" | "desc";
export interface ListingSort {
  readonly column: ListingColumn;
  readonly direction: Direction;
}

const collator = new Intl.Collator(undefined, { sensitivity: "base" });

function compareBy(column: ListingColumn, a: FsEntry, b: FsEntry): number {
  switch (column) {
    case "name":
      return collator.compare(a.name, b.name);
    case "mtime":
      return a.mtime - b.mtime;
    case "size":
      return (a.size ?? 0) - (b.size ?? 0);
  }
}

export function sortListing(items: readonly FsEntry[], sort: ListingSort): FsEntry[] {
  const sign = sort.direction === "asc" ? 1 : -1;
  return [...items].sort((a, b) => {
    if (a.kind !== b.kind) return a.kind === "folder" ? -1 : 1;
    return sign * compareBy(sort.column, a, b);
  });
}

/** Clicking the active column flips it; another column starts ascending. */
export function nextSort<C extends string>(sort: { column: C; direction: Direction }, column: C): { column: C; direction: Direction } {
  return sort.column === column ? { column, direction: sort.direction === "asc" ? "desc" : "asc" } : { column, direction: "asc" };
}
