// The name rule the explorer checks as the user types a folder or file name, and the part of
// a name the inline editor preselects.

export type NameProblem =
  | { readonly key: "empty" }
  | { readonly key: "tooLong"; readonly count: number }
  | { readonly key: "forbidden"; readonly char: string }
  | { readonly key: "control" }
  | { readonly key: "reserved"; readonly name: string };

export const MAX_NAME_CODE_POINTS = 255;
const FORBIDDEN = new Set(["<", ">", ":", '"', "/", "\\", "|", "?", "*"]);
const RESERVED = new Set(["con", "prn", "aux", "nul", ...[1, 2, 3, 4, 5, 6, 7, 8, 9].flatMap((n) => [`com${n}`, `lpt${n}`])]);

/** The first rule the text breaks, or null. */
export function nameProblem(text: string): NameProblem | null {
  if (text.trim() === "") return { key: "empty" };
  const count = [...text].length;
  if (count > MAX_NAME_CODE_POINTS) return { key: "tooLong", count };
  for (const char of text) {
    if (FORBIDDEN.has(char)) return { key: "forbidden", char };
    if (char.codePointAt(0)! < 32) return { key: "control" };
  }
  if (RESERVED.has(text.split(".")[0]!.toLowerCase())) return { key: "reserved", name: text };
  return null;
}

/** The range to preselect: a file's name before its last "." when that comes after the first character. */
export function renameSelection(name: string, kind: "file" | "folder"): [number, number] {
  const dot = name.lastIndexOf(".");
  return kind === "file" && dot > 0 ? [0, dot] : [0, name.length];
}
