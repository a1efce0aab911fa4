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
