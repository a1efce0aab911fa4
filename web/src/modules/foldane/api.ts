// The file explorer's commands: scanning folders into the index, searching it, the flat
// view, folder colours, renaming, deleting, the folder watcher, disks and cloud folders,
// the first-launch choice and PDF text. Every failure is a `FoldaneError`.
import { errorFamily, type KindOf } from "../../ipc/errors";
import { invoke } from "../../ipc/invoke";
import type { PaletteColor } from "../../ui/palette";

/**
 * `SessionRequired` carries no message; `DescendantsLimitExceeded` carries a number (the
 * descendant folders found); every other kind a text.
 */
export const FOLDANE_ERRORS = errorFamily([
  "SessionRequired",
  "PathNotAllowed",
  "IoError",
  "DatabaseError",
  "InvalidInput",
  "Internal",
  "DescendantsLimitExceeded",
  "NameInvalid",
  "AlreadyExists",
  "PathNotFound",
  "TrashFailed",
  "PermissionDenied",
]);
export type FoldaneErrorKind = KindOf<typeof FOLDANE_ERRORS>;

/** One entry of a folder; `size` null for a folder; `mtime` in ms. */
export interface FsEntry {
  readonly name: string;
  readonly canonical_path: string;
  readonly kind: "folder" | "file";
  readonly size: number | null;
  readonly mtime: number;
  readonly ext: string | null;
}

/** A folder listed one level deep, its entries in the system's order; `parent` null at a root. */
export interface ScanResult {
  readonly canonical_path: string;
  readonly parent: string | null;
  readonly items: FsEntry[];
}

export type SearchScope =
  | { readonly kind: "all_disks" }
  | { readonly kind: "disk"; readonly value: string }
  | { readonly kind: "folder_recursive"; readonly value: string };

export type FileCategory = "documents" | "images" | "videos" | "audio" | "code" | "archives" | "others";

/**
 * One indexed file or folder found. `name_highlighted` marks each matched word with U+E000
 * before and U+E001 after; a folder has size and mtime 0, no ext, category or state.
 */
export interface SearchHit {
  readonly id: string;
  readonly item_type: "file" | "folder";
  readonly name: string;
  readonly canonical_path: string;
  readonly parent_path: string;
  readonly size: number;
  readonly ext: string | null;
  readonly mtime: number;
  readonly category: FileCategory | null;
  readonly state: string;
  readonly name_highlighted: string;
  readonly rank: number | null;
}

export type FlatViewSortBy = "name" | "path" | "modified" | "size" | "type";
export type SortDirection = "asc" | "desc";

export interface FlatViewFile {
  readonly id: string;
  readonly name: string;
  readonly canonical_path: string;
  readonly parent_path: string;
  readonly size: number;
  readonly ext: string | null;
  readonly mtime: number;
  readonly category: FileCategory;
  readonly state: string;
}

/** A file can stand in both lists. */
export interface FlatViewResult {
  readonly recently_modified: FlatViewFile[];
  readonly filtered_files: FlatViewFile[];
}

export interface FlatViewQuery {
  readonly rootPath: string;
  readonly category: FileCategory | "all";
  readonly sortBy: FlatViewSortBy;
  readonly sortDir: SortDirection;
}

export type FolderColor = PaletteColor;

export interface DescendantCounts {
  readonly total: number;
  readonly with_color: number;
  readonly without_color: number;
}

export interface ColorApplyResult {
  readonly applied: number;
  readonly skipped: number;
}

/** A disk or a cloud storage folder. */
export interface CloudFolder {
  readonly label: string;
  readonly root_path: string;
  readonly kind: "internal" | "usb" | "cloud";
}

/** Registers the folder (and its disk) in the index; answers its id. */
export const resolveOrIndexFolder = (canonicalPath: string) => invoke<string>("cmd_foldane_resolve_or_index_folder", { canonicalPath });

/** Lists a folder and brings the index up to date with it. */
export const scanFolder = (path: string) => invoke<ScanResult>("cmd_foldane_scan_folder", { path });

export const search = (query: string, scope: SearchScope, limit: number | null = null) =>
  invoke<SearchHit[]>("cmd_foldane_search", { query, scope, limit });

/** The indexed folder's id, or null. */
export const resolveFolderId = (canonicalPath: string) => invoke<string | null>("cmd_foldane_resolve_folder_id", { canonicalPath });

/** The active indexed file's id, or null. */
export const resolveFileId = (canonicalPath: string) => invoke<string | null>("cmd_foldane_resolve_file_id", { canonicalPath });

export const flatView = (query: FlatViewQuery) => invoke<FlatViewResult>("cmd_foldane_flat_view", query);

export const getFlatViewColumns = () => invoke<string[]>("cmd_foldane_get_flat_view_columns");

export const setFlatViewColumns = (columns: readonly string[]) => invoke<null>("cmd_foldane_set_flat_view_columns", { columns });

/** The palette, by id. */
export const listFolderColors = () => invoke<FolderColor[]>("cmd_foldane_list_folder_colors");

/** Gives the folder a palette colour by name; null removes it. */
export const setFolderColor = (folderCanonicalPath: string, colorName: string | null) =>
  invoke<null>("cmd_foldane_set_folder_color", { folderCanonicalPath, colorName });

export const setFolderInherit = (folderCanonicalPath: string, inherit: boolean) =>
  invoke<null>("cmd_foldane_set_folder_inherit", { folderCanonicalPath, inherit });

/** The folder's own or inherited colour, or null. */
export const resolveFolderColor = (folderCanonicalPath: string) => invoke<FolderColor | null>("cmd_foldane_resolve_folder_color", { folderCanonicalPath });

/** What the folder holds itself: its own colour's name (null for none) and its inheritance flag. */
export interface FolderColorState {
  readonly color_name: string | null;
  readonly inherit: boolean;
}

export const folderColorState = (folderCanonicalPath: string) => invoke<FolderColorState>("cmd_foldane_folder_color_state", { folderCanonicalPath });

/** One entry per path, in the same order. */
export const resolveFolderColors = (folderCanonicalPaths: readonly string[]) =>
  invoke<(FolderColor | null)[]>("cmd_foldane_resolve_folder_colors", { folderCanonicalPaths });

export const countDescendants = (folderCanonicalPath: string) => invoke<DescendantCounts>("cmd_foldane_count_descendants", { folderCanonicalPath });

/** Colours the descendants without a colour, or all of them with `overrideExisting`. */
export const applyColorToDescendants = (folderCanonicalPath: string, colorName: string, overrideExisting: boolean) =>
  invoke<ColorApplyResult>("cmd_foldane_apply_color_to_descendants", { folderCanonicalPath, colorName, overrideExisting });

export const rename = (canonicalPath: string, newName: string) => invoke<FsEntry>("cmd_foldane_rename", { canonicalPath, newName });

export const createFolder = (parentCanonicalPath: string, name: string) => invoke<FsEntry>("cmd_foldane_create_folder", { parentCanonicalPath, name });

export const deleteToTrash = (canonicalPath: string) => invoke<null>("cmd_foldane_delete_to_trash", { canonicalPath });

export const deletePermanently = (canonicalPath: string) => invoke<null>("cmd_foldane_delete_permanent", { canonicalPath });

export { openInSystemExplorer } from "../../app/api";

/** Watches one folder (replacing the previous one); changes arrive as "foldane:fs:changed". */
export const watchFolder = (path: string) => invoke<null>("cmd_foldane_watch_folder", { path });

export const stopWatch = () => invoke<null>("cmd_foldane_stop_watch");

export const listDisks = () => invoke<CloudFolder[]>("cmd_foldane_list_disks");

export const listCloudFolders = () => invoke<CloudFolder[]>("cmd_foldane_list_cloud_folders");

export const isFirstLaunch = () => invoke<boolean>("cmd_foldane_is_first_launch");

/** Whether opening a folder indexes it, as stored (on until the user says no). */
export const getAutoIndexing = () => invoke<boolean>("cmd_foldane_get_auto_indexing");

export const completeFirstLaunch = (lruAutoIndexing: boolean) => invoke<null>("cmd_foldane_complete_first_launch", { lruAutoIndexing });

/** The PDF's text, possibly empty. */
export const extractPdfText = (canonicalPath: string) => invoke<string>("cmd_foldane_extract_pdf_text", { canonicalPath });

/** The number of actions linked to each path (a missing path counts 0). */
export { countBySourcePaths as countActionsByPaths } from "../plan-action";

/** Lets another module open a file the user picked here. */
export { grantFileAccess } from "../../app/api";

/** What the user reads for a failure: the message when it is a text, else the kind, else the value. */
export function foldaneErrorText(error: unknown): string {
  if (typeof error === "object" && error !== null) {
    const { kind, message } = error as { kind?: unknown; message?: unknown };
    if (typeof message === "string") return message;
    if (typeof kind === "string") return kind;
  }
  return String(error);
}

/** The kind of a FOLDANE failure, or null for any other failure. */
export const foldaneKind = (error: unknown): FoldaneErrorKind | null => (FOLDANE_ERRORS.is(error) ? error.kind : null);

/** True for the flat view's refusal of a disk that has nothing indexed yet. */
export const isUnindexedDisk = (error: unknown) =>
  foldaneKind(error) === "PathNotAllowed" && typeof (error as { message?: unknown }).message === "string" && (error as { message: string }).message.startsWith("disk not indexed:");
