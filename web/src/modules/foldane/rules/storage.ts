// What the explorer keeps in the web view's storage: the folders added to the sidebar and
// the colour labels of files. A value that can't be read counts as empty; a failed write is
// ignored.

const ADDED_KEY = "varelix.foldane.addedFolders";
const FILE_COLORS_KEY = "varelix.foldane.fileColors";

function readJson(key: string): unknown {
  try {
    const text = localStorage.getItem(key);
    return text === null ? null : JSON.parse(text);
  } catch {
    return null;
  }
}

function write(key: string, value: unknown | null) {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // Storage full or refused: the choice lasts for this visit only.
  }
}

export function readAddedFolders(): string[] {
  const value = readJson(ADDED_KEY);
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string" && entry !== "") : [];
}

export const writeAddedFolders = (paths: readonly string[]) => write(ADDED_KEY, paths);

export type FileColors = Readonly<Record<string, string>>;

export function readFileColors(): FileColors {
  const value = readJson(FILE_COLORS_KEY);
  if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === "string" && entry[1] !== ""));
}

/** Stores or removes one file's label; the key goes when no label is left. */
export function withFileColor(colors: FileColors, path: string, colorName: string | null): FileColors {
  const next = { ...colors };
  if (colorName === null) delete next[path];
  else next[path] = colorName;
  write(FILE_COLORS_KEY, Object.keys(next).length === 0 ? null : next);
  return next;
}

const RECENTS_KEY = "varelix.foldane.recents";
export const MAX_RECENTS = 20;

export interface RecentEntry {
  readonly path: string;
  readonly name: string;
  readonly kind: "file" | "folder";
  readonly visited_at: number;
}

function isRecent(value: unknown): value is RecentEntry {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return typeof entry.path === "string" && typeof entry.name === "string" && (entry.kind === "file" || entry.kind === "folder");
}

/** Newest first; entries without a text path, a text name and a known kind are dropped. */
export function readRecents(): RecentEntry[] {
  const value = readJson(RECENTS_KEY);
  return Array.isArray(value) ? value.filter(isRecent) : [];
}

/** Raised on the window whenever the list of recent items changes, so a shown list follows. */
export const RECENTS_CHANGED = "varelix:foldane-recents-changed";

/** Puts the entry first (once per path), keeps the newest 20, and stores the list. */
export function recordRecent(entry: RecentEntry): RecentEntry[] {
  const next = [entry, ...readRecents().filter((kept) => kept.path !== entry.path)].slice(0, MAX_RECENTS);
  writeRecents(next);
  return next;
}

export function writeRecents(entries: readonly RecentEntry[]) {
  write(RECENTS_KEY, entries);
  window.dispatchEvent(new Event(RECENTS_CHANGED));
}

const LAST_FOLDER_KEY = "varelix.foldane.lastFolder";

/** The folder shown when the page was last left, or null. */
export function readLastFolder(): string | null {
  const value = readJson(LAST_FOLDER_KEY);
  return typeof value === "string" && value.startsWith("/") ? value : null;
}

export const writeLastFolder = (path: string) => write(LAST_FOLDER_KEY, path);
