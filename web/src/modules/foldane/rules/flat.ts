// The flat view's disk and its columns.
import type { CloudFolder } from "../api";

/** The first disk whose root prefixes the current folder (lower case), else the first disk. */
export function flatRoot(disks: readonly CloudFolder[], current: string | null): string | null {
  if (disks.length === 0) return null;
  if (current === null) return disks[0]!.root_path;
  const folder = current.toLowerCase();
  return (disks.find((disk) => folder.startsWith(disk.root_path.toLowerCase())) ?? disks[0]!).root_path;
}

export const FLAT_COLUMNS = ["name", "path", "modified", "size", "type", "created", "last_opened", "extension", "hash_blake3"] as const;
export type FlatColumn = (typeof FLAT_COLUMNS)[number];
export const DEFAULT_FLAT_COLUMNS: readonly FlatColumn[] = ["name", "path", "modified", "size", "type"];
export const LOCKED_COLUMNS: ReadonlySet<FlatColumn> = new Set(["name", "path"]);
export const SORTABLE_COLUMNS: ReadonlySet<FlatColumn> = new Set(["name", "path", "modified", "size", "type"]);
export const COLUMNS_WITH_HINT: Readonly<Partial<Record<FlatColumn, string>>> = { created: "notYet", last_opened: "notYet", hash_blake3: "notYet", extension: "separate" };

/** The known keys of a saved list, in the fixed order, locked ones always in. */
export function orderedColumns(keys: readonly string[]): FlatColumn[] {
  return FLAT_COLUMNS.filter((key) => LOCKED_COLUMNS.has(key) || keys.includes(key));
}

export const FLAT_CATEGORIES = ["all", "documents", "images", "videos", "audio", "code", "archives", "others"] as const;
export type FlatCategory = (typeof FLAT_CATEGORIES)[number];
