// Finds where the open document names the story bible's entities: every name and alias of
// the live entities, matched without regard to case at word boundaries, inside one text node
// at a time. Positions are the editor's document positions; each match carries the text
// around it as its snippet.
import type { Entity, MentionInput } from "../bible/api";
import { documentSchema } from "../editor/schema";
import { clipUtf8 } from "../editor/content";

export const MIN_TOKEN_LENGTH = 3;
export const SNIPPET_CONTEXT = 30;
/** What the back end stores of a snippet, in bytes of UTF-8. */
export const SNIPPET_MAX_BYTES = 500;

interface Token {
  readonly entityId: string;
  readonly token: string;
  /** The token lower-cased as the text is, once for every run. */
  readonly needle: string;
}

export interface TextRun {
  readonly text: string;
  readonly pos: number;
}

/** The aliases a front end keeps in an entity's `properties_json` ({"aliases": [...]}). */
export function entityAliases(entity: Pick<Entity, "properties_json">): string[] {
  if (!entity.properties_json) return [];
  try {
    const parsed: unknown = JSON.parse(entity.properties_json);
    if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return [];
    const aliases = (parsed as { aliases?: unknown }).aliases;
    return Array.isArray(aliases) ? aliases.filter((alias): alias is string => typeof alias === "string") : [];
  } catch {
    return [];
  }
}

function tokensOf(entities: readonly Entity[]): Token[] {
  const tokens: Token[] = [];
  for (const entity of entities) {
    if (entity.deleted_at !== null) continue;
    for (const token of [entity.name, ...entityAliases(entity)])
      if (token.length >= MIN_TOKEN_LENGTH) tokens.push({ entityId: entity.id, token, needle: fold(token).text });
  }
  return tokens;
}

interface JsonNode {
  readonly type?: unknown;
  readonly text?: unknown;
  readonly content?: unknown;
}

function isLeaf(node: JsonNode): boolean {
  const type = typeof node.type === "string" ? documentSchema.nodes[node.type] : undefined;
  return type ? type.isLeaf : !Array.isArray(node.content);
}

/** Every text node of the document with the position where it starts, in document order. */
export function collectTextRuns(root: JsonNode): TextRun[] {
  const runs: TextRun[] = [];
  // Answers the size the node covers.
  const walk = (node: JsonNode, pos: number): number => {
    if (node.type === "text") {
      const text = typeof node.text === "string" ? node.text : "";
      runs.push({ text, pos });
      return text.length;
    }
    if (isLeaf(node)) return 1;
    let size = 1;
    for (const child of Array.isArray(node.content) ? (node.content as JsonNode[]) : []) size += walk(child, pos + size);
    return size + 1;
  };
  let pos = 0;
  for (const child of Array.isArray(root.content) ? (root.content as JsonNode[]) : []) pos += walk(child, pos);
  return runs;
}

/**
 * The text lower-cased code point by code point, with, for each unit of the folded text, the
 * offset in the original text of the code point it came from. Lower-casing can change a
 * length ("İ" becomes two units), so matches are found in the folded text and placed with
 * this map on the original.
 */
export interface Folded {
  readonly text: string;
  readonly origin: number[];
  /** True where a code point's folded form starts. */
  readonly starts: boolean[];
}

function fold(text: string): Folded {
  let folded = "";
  const origin: number[] = [];
  const starts: boolean[] = [];
  let offset = 0;
  for (const codePoint of text) {
    const lower = codePoint.toLowerCase();
    for (let i = 0; i < lower.length; i++) {
      origin.push(offset);
      starts.push(i === 0);
    }
    folded += lower;
    offset += codePoint.length;
  }
  origin.push(text.length);
  starts.push(true);
  return { text: folded, origin, starts };
}

const WORD = /^[\p{L}\p{N}_]$/u;

function codePointBefore(text: string, offset: number): string | null {
  if (offset <= 0) return null;
  const low = text.charCodeAt(offset - 1);
  const pair = low >= 0xdc00 && low <= 0xdfff && offset >= 2;
  return pair ? text.slice(offset - 2, offset) : text.slice(offset - 1, offset);
}

function codePointAt(text: string, offset: number): string | null {
  if (offset >= text.length) return null;
  return String.fromCodePoint(text.codePointAt(offset)!);
}

export const isWordChar = (char: string | null): boolean => char !== null && WORD.test(char);

/** The [from, to) spans of the original text where `token` stands as a word of its own. */
export function findTokenOffsets(text: string, token: string, folded: Folded = fold(text), needle: string = fold(token).text): Array<[number, number]> {
  const spans: Array<[number, number]> = [];
  if (needle.length === 0) return spans;
  for (let hit = folded.text.indexOf(needle); hit !== -1; hit = folded.text.indexOf(needle, hit + 1)) {
    const end = hit + needle.length;
    // A match must begin and end on whole characters of the original.
    if (!folded.starts[hit] || !folded.starts[end]) continue;
    const from = folded.origin[hit];
    const to = folded.origin[end];
    if (!isWordChar(codePointBefore(text, from)) && !isWordChar(codePointAt(text, to))) spans.push([from, to]);
  }
  return spans;
}

const isLowSurrogate = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;
const encoder = new TextEncoder();

/**
 * The match with up to SNIPPET_CONTEXT units of context on each side, "…" where the run goes
 * on. A cut never splits a character, and the snippet always fits the back end's limit: the
 * context gives way first, then the match itself is clipped.
 */
export function cutSnippet(text: string, from: number, to: number): string {
  let start = Math.max(0, from - SNIPPET_CONTEXT);
  let end = Math.min(text.length, to + SNIPPET_CONTEXT);
  if (start > 0 && isLowSurrogate(text.charCodeAt(start))) start++;
  if (end < text.length && isLowSurrogate(text.charCodeAt(end))) end--;
  const snippet = (start > 0 ? "…" : "") + text.slice(start, end) + (end < text.length ? "…" : "");
  if (encoder.encode(snippet).length <= SNIPPET_MAX_BYTES) return snippet;
  const match = text.slice(from, to);
  const ellipsis = "…";
  return encoder.encode(match).length <= SNIPPET_MAX_BYTES ? match : clipUtf8(match, SNIPPET_MAX_BYTES - encoder.encode(ellipsis).length) + ellipsis;
}

/** Every mention of the live entities in the document, sorted by position (stable). */
export function indexMentions(contentJson: string | null, entities: readonly Entity[]): MentionInput[] {
  if (entities.length === 0 || !contentJson) return [];
  let root: unknown;
  try {
    root = JSON.parse(contentJson);
  } catch {
    return [];
  }
  if (typeof root !== "object" || root === null) return [];
  const tokens = tokensOf(entities);
  if (tokens.length === 0) return [];
  const mentions: MentionInput[] = [];
  for (const run of collectTextRuns(root as JsonNode)) {
    const folded = fold(run.text);
    for (const { entityId, token, needle } of tokens)
      for (const [from, to] of findTokenOffsets(run.text, token, folded, needle))
        mentions.push({ entity_id: entityId, position_from: run.pos + from, position_to: run.pos + to, text_snippet: cutSnippet(run.text, from, to) });
  }
  // Array.prototype.sort is stable: equal starts keep run, token and offset order.
  return mentions.sort((a, b) => a.position_from - b.position_from);
}

/** What the automatic run compares: the mentions without their snippets. */
export function mentionsKey(mentions: readonly MentionInput[]): string {
  return mentions.map((m) => `${m.entity_id}:${m.position_from}-${m.position_to}`).join("|");
}
