// What the notes page reads out of a note's Markdown: its wikilinks (scanned exactly as the
// back end scans them, so the page names the same targets the stored links hold), the plain
// text the back end indexes for search, and the `[[` completion under the caret.

/** Two opening brackets, a lazy run without brackets (line breaks included), two closing ones. */
const WIKILINK = /\[\[([^[\]]+?)\]\]/g;

/** The back end trims every Unicode White_Space character; JavaScript's \s lacks U+0085. */
export function trimWhiteSpace(text: string): string {
  return text.replace(/^[\s\u0085]+|[\s\u0085]+$/gu, "");
}

/** The back end's case folding of titles, aliases and targets: ASCII letters only. */
export function foldAscii(text: string): string {
  return /[A-Z]/.test(text) ? text.replace(/[A-Z]/g, (letter) => letter.toLowerCase()) : text;
}

export interface Wikilink {
  /** The target as the back end stores it: before the first vertical bar, trimmed. */
  readonly target: string;
  /** What follows the first vertical bar, or null. */
  readonly label: string | null;
  /** Offsets of the whole match, brackets included, in UTF-16 units. */
  readonly start: number;
  readonly end: number;
}

/** The wikilinks of `markdown` in order; an empty target gives none, as in the back end. */
export function wikilinks(markdown: string): Wikilink[] {
  const found: Wikilink[] = [];
  for (const match of markdown.matchAll(WIKILINK)) {
    const inner = match[1];
    const bar = inner.indexOf("|");
    const target = trimWhiteSpace(bar < 0 ? inner : inner.slice(0, bar));
    if (target === "") continue;
    const start = match.index;
    found.push({ target, label: bar < 0 ? null : inner.slice(bar + 1), start, end: start + match[0].length });
  }
  return found;
}

/** The wikilink whose brackets enclose `offset`, or null. */
export function wikilinkAt(markdown: string, offset: number): Wikilink | null {
  return wikilinks(markdown).find((link) => offset > link.start && offset < link.end) ?? null;
}

/**
 * The plain text of a note for search: the Markdown without its marks, a wikilink read as
 * its label (or its target), a link as its text.
 */
export function markdownToText(markdown: string): string {
  const lines = markdown.replace(/\r\n?/g, "\n").split("\n");
  const kept: string[] = [];
  for (const line of lines) {
    if (/^\s*(```|~~~)/.test(line)) continue;
    kept.push(
      line
        .replace(/^\s{0,3}#{1,6}\s+/, "")
        .replace(/^\s*>\s?/, "")
        .replace(/^\s*(?:[-*+]|\d+[.)])\s+(?:\[[ xX]\]\s+)?/, "")
        .replace(/^\s*(?:-{3,}|\*{3,}|_{3,})\s*$/, ""),
    );
  }
  const text = kept
    .join("\n")
    .replace(WIKILINK, (_match, inner: string) => {
      const bar = inner.indexOf("|");
      return trimWhiteSpace(bar < 0 ? inner : inner.slice(bar + 1));
    })
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/(\*\*|__|~~|`)/g, "")
    .replace(/(^|[\s(])[*_]([^*_\n]+)[*_](?=[\s).,;:!?]|$)/g, "$1$2");
  return text.replace(/\n{3,}/g, "\n\n").trim();
}

/** The `[[` being typed before the caret: where its target starts and what was typed. */
export interface CompletionQuery {
  readonly start: number;
  readonly query: string;
}

export function completionQuery(markdown: string, caret: number): CompletionQuery | null {
  const before = markdown.slice(0, caret);
  const open = before.lastIndexOf("[[");
  if (open < 0) return null;
  const typed = before.slice(open + 2);
  if (/[[\]|\n]/.test(typed)) return null;
  return { start: open + 2, query: typed };
}

/** Puts `name` in place of what was typed after `[[` and closes the link; the caret goes after it. */
export function applyCompletion(markdown: string, caret: number, query: CompletionQuery, name: string): { text: string; caret: number } {
  const after = markdown.slice(caret);
  const closing = after.startsWith("]]") ? "" : "]]";
  const text = markdown.slice(0, query.start) + name + closing + after;
  return { text, caret: query.start + name.length + 2 };
}

/** A name a link may be written with: a note's title or one of its aliases. */
export interface LinkName {
  readonly name: string;
  readonly noteId: string;
  /** The title of the note the name leads to (the name itself for a title). */
  readonly title: string;
  readonly alias: boolean;
}

const loose = (text: string) => text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");

// Each name is folded once, not at every keystroke: a collection may hold tens of thousands.
const folded = new WeakMap<LinkName, string>();
function looseName(entry: LinkName): string {
  let name = folded.get(entry);
  if (name === undefined) folded.set(entry, (name = loose(entry.name)));
  return name;
}

/** At most `limit` names for `query`: those starting with it first, then containing it, shorter first. */
export function completions(query: string, names: readonly LinkName[], limit = 8): LinkName[] {
  const q = loose(trimWhiteSpace(query));
  return names
    .map((entry) => {
      const name = looseName(entry);
      return { entry, score: q === "" || name.startsWith(q) ? 2 : name.includes(q) ? 1 : 0 };
    })
    .filter(({ score }) => score > 0)
    .sort((a, b) => b.score - a.score || a.entry.name.length - b.entry.name.length || a.entry.name.localeCompare(b.entry.name))
    .slice(0, limit)
    .map(({ entry }) => entry);
}

/** The names links may be written with, by their folded text: a title and an alias lookup. */
export interface LinkIndex {
  readonly titles: ReadonlyMap<string, string>;
  readonly aliases: ReadonlyMap<string, string>;
}

export function linkIndex(names: readonly LinkName[]): LinkIndex {
  const titles = new Map<string, string>();
  const aliases = new Map<string, string>();
  for (const entry of names) {
    const lookup = entry.alias ? aliases : titles;
    const key = foldAscii(entry.name);
    if (!lookup.has(key)) lookup.set(key, entry.noteId);
  }
  return { titles, aliases };
}

/**
 * The note a target leads to, as the back end resolves it: a live note's title first (ASCII
 * case folded), then an alias of a live note; null for a link to a missing note.
 */
export function resolveTarget(target: string, index: LinkIndex): string | null {
  const folded = foldAscii(target);
  return index.titles.get(folded) ?? index.aliases.get(folded) ?? null;
}

/** A search extract cut into plain and matched runs (matches sit between U+E000 and U+E001). */
export function snippetParts(snippet: string): { text: string; hit: boolean }[] {
  const parts: { text: string; hit: boolean }[] = [];
  snippet.split("\uE000").forEach((piece, index) => {
    const close = index === 0 ? -1 : piece.indexOf("\uE001");
    // Text before the first mark is plain; an unclosed mark runs to the end.
    const hit = index === 0 ? "" : close < 0 ? piece : piece.slice(0, close);
    const plain = index === 0 ? piece : close < 0 ? "" : piece.slice(close + 1);
    if (hit !== "") parts.push({ text: hit, hit: true });
    if (plain !== "") parts.push({ text: plain, hit: false });
  });
  return parts;
}

/** The extract without its marks (for a line of the global search). */
export function plainSnippet(snippet: string): string {
  return snippet.replace(/[\uE000\uE001]/g, "");
}
