// The import of a folder of Markdown files as notes. Every note is created first, then given
// the aliases its front matter names, and only then receives its text: the back end resolves
// a note's wikilinks when its text is saved, so each link finds its target whatever the order
// of the files. The back end reads the folder the user chose (its subfolders too, no link
// followed, within bounds) and names the files it left out.
import { parse as parseYaml } from "yaml";
import { errorMessage } from "../../ipc/errors";
import type { FolderSkipReason, MarkdownFolder } from "./api";
import { markdownToText, trimWhiteSpace } from "./markdown";

export interface MarkdownFile {
  readonly title: string;
  readonly aliases: readonly string[];
  readonly body: string;
}

const FRONT_MATTER = /^---[ \t]*\r?\n([\s\S]*?)\r?\n(?:---|\.\.\.)[ \t]*(?:\r?\n|$)/;

/** The strings of a front-matter value: one string, or the strings of a list. */
function strings(value: unknown): string[] {
  const all = Array.isArray(value) ? value : [value];
  return all.filter((item): item is string | number => typeof item === "string" || typeof item === "number").map((item) => trimWhiteSpace(String(item))).filter((item) => item !== "");
}

/**
 * A file as a note: its front matter's `title` (else the file name without ".md"), the
 * aliases listed under `aliases` or `alias`, and the text after the front matter. A front
 * matter that is no YAML mapping is kept as text, as a file without one.
 */
export function readMarkdownFile(fileName: string, text: string): MarkdownFile {
  const fallbackTitle = trimWhiteSpace(fileName.replace(/\.(md|markdown)$/i, ""));
  const found = FRONT_MATTER.exec(text.startsWith("\uFEFF") ? text.slice(1) : text);
  if (found) {
    let data: unknown = null;
    try {
      data = parseYaml(found[1]);
    } catch {
      data = null;
    }
    if (data !== null && typeof data === "object" && !Array.isArray(data)) {
      const fields = data as Record<string, unknown>;
      const [title] = strings(fields.title);
      const aliases = [...new Set([...strings(fields.aliases), ...strings(fields.alias)])];
      const body = (text.startsWith("\uFEFF") ? text.slice(1) : text).slice(found[0].length);
      return { title: title ?? fallbackTitle, aliases, body };
    }
  }
  return { title: fallbackTitle, aliases: [], body: text.startsWith("\uFEFF") ? text.slice(1) : text };
}

export type SkipReason = "notMarkdown" | "tooLarge" | "unreadable" | "link" | "refused" | "limit" | "refusedNote" | "refusedText";

/** The back end's reasons for a file it did not read, as this module names them. */
const FOLDER_REASONS: Record<FolderSkipReason, SkipReason> = {
  not_markdown: "notMarkdown",
  too_large: "tooLarge",
  unreadable: "unreadable",
  link: "link",
  refused: "refused",
  limit: "limit",
};

export interface Skipped {
  readonly name: string;
  readonly reason: SkipReason;
  readonly detail: string;
}

export interface ImportReport {
  readonly imported: number;
  readonly aliases: number;
  readonly skipped: readonly Skipped[];
}

/** What the import does to the world: reading the folder, and the note commands. */
export interface ImportServices {
  readFolder(folder: string): Promise<MarkdownFolder>;
  create(title: string): Promise<{ readonly id: string }>;
  /** Answers the note that carries the alias now: another one when that note held it first. */
  addAlias(noteId: string, alias: string): Promise<{ readonly note_id: string }>;
  setText(noteId: string, markdown: string, text: string): Promise<unknown>;
}

export type ImportStage = "notes" | "links";

export const fileName = (path: string) => path.split(/[\\/]/).pop() ?? path;

/**
 * Imports the Markdown files below `folder`; a subfolder's file is named by its path from
 * the folder. A file the back end left out (not Markdown, too large, unreadable, a link, a
 * protected place, past the bounds) or whose note is refused is skipped and reported; the
 * others are imported. An alias that cannot be added (another note holds it) is left out and
 * not counted; a text that cannot be saved leaves its note empty and is reported. Neither
 * stops the import; only a folder that cannot be read at all rejects.
 */
export async function importMarkdownFolder(folder: string, services: ImportServices, progress: (stage: ImportStage, done: number, total: number) => void): Promise<ImportReport> {
  const read = await services.readFolder(folder);
  const skipped: Skipped[] = read.skipped.map((file) => ({ name: file.path, reason: FOLDER_REASONS[file.reason] ?? "unreadable", detail: "" }));
  const created: { id: string; file: MarkdownFile; path: string }[] = [];

  for (const [index, { path, text }] of read.files.entries()) {
    progress("notes", index, read.files.length);
    const file = readMarkdownFile(fileName(path), text);
    try {
      const note = await services.create(file.title);
      created.push({ id: note.id, file, path });
    } catch (error) {
      skipped.push({ name: path, reason: "refusedNote", detail: errorMessage(error) });
    }
  }

  let aliases = 0;
  for (const { id, file } of created)
    for (const alias of file.aliases) {
      try {
        if ((await services.addAlias(id, alias)).note_id === id) aliases++;
      } catch {
        // Ignored, as an alias typed in the alias bar that another note holds.
      }
    }

  for (const [index, { id, file, path }] of created.entries()) {
    progress("links", index, created.length);
    if (file.body === "") continue;
    try {
      await services.setText(id, file.body, markdownToText(file.body));
    } catch (error) {
      // The note is there with its title; the user is told its text is not.
      skipped.push({ name: path, reason: "refusedText", detail: errorMessage(error) });
    }
  }
  progress("links", created.length, created.length);
  return { imported: created.length, aliases, skipped };
}
