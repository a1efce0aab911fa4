// Where a file opens, by its lower-cased extension: inside the program (which module), handed
// to the system, or nowhere.
import type { Route } from "../../../app/routes";

export type OpeningRule = { readonly kind: "inside"; readonly route: Route } | { readonly kind: "system" } | { readonly kind: "none" };

const INSIDE: Readonly<Record<string, Route>> = {
  docx: "scriva",
  odt: "scriva",
  fodt: "scriva",
  xlsx: "tabrio",
  xls: "tabrio",
  ods: "tabrio",
  fods: "tabrio",
  csv: "tabrio",
  tsv: "tabrio",
  pptx: "deckaro",
  odp: "deckaro",
  pdf: "pdf",
};

const SYSTEM = new Set(
  "doc rtf txt md ppt epub jpg jpeg png gif webp bmp tif tiff heic svg mp3 wav flac ogg m4a aac mp4 mkv mov avi webm zip 7z rar".split(" "),
);

/** The text after the last "." of the last component, lower-cased; "" without one. */
export function extensionOf(path: string): string {
  const name = path.split(/[/\\]/).at(-1) ?? "";
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

export function openingRule(path: string): OpeningRule {
  const ext = extensionOf(path);
  const route = INSIDE[ext];
  if (route) return { kind: "inside", route };
  return SYSTEM.has(ext) ? { kind: "system" } : { kind: "none" };
}
