// The SQL text as the editor sees it: tokens for the highlighting, the names a statement reads
// (so a query sends only the sources it uses), and the word under the caret for completion.
// It reads the text the way the query checks do (comments nest, '' and "" stay inside their
// quotes), but it only colours and suggests: the engine decides what the text means.

export type TokenKind = "keyword" | "identifier" | "quoted" | "string" | "number" | "comment" | "operator" | "space";

export interface Token {
  readonly kind: TokenKind;
  readonly text: string;
  readonly start: number;
}

/** The words the editor colours and offers; the engine knows many more. */
export const SQL_KEYWORDS = [
  "SELECT", "FROM", "WHERE", "GROUP", "BY", "ORDER", "HAVING", "LIMIT", "OFFSET", "AS", "AND", "OR", "NOT", "IN", "IS", "NULL",
  "LIKE", "ILIKE", "BETWEEN", "CASE", "WHEN", "THEN", "ELSE", "END", "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS",
  "ON", "USING", "WITH", "DISTINCT", "UNION", "ALL", "EXCEPT", "INTERSECT", "ASC", "DESC", "TRUE", "FALSE", "CAST", "OVER",
  "PARTITION", "WINDOW", "QUALIFY", "FILTER", "COUNT", "SUM", "AVG", "MIN", "MAX", "ROUND", "COALESCE", "DATE_TRUNC", "STRFTIME",
  "EXTRACT", "YEAR", "MONTH", "DAY",
] as const;

const KEYWORDS: ReadonlySet<string> = new Set(SQL_KEYWORDS);
const isWordStart = (c: string) => /[A-Za-z_\u0080-\uffff]/.test(c);
const isWord = (c: string) => /[A-Za-z0-9_$\u0080-\uffff]/.test(c);

function endOfBlockComment(sql: string, from: number): number {
  let depth = 0;
  let i = from;
  while (i < sql.length) {
    if (sql.startsWith("/*", i)) {
      depth++;
      i += 2;
    } else if (sql.startsWith("*/", i)) {
      depth--;
      i += 2;
      if (depth === 0) return i;
    } else i++;
  }
  return sql.length;
}

/** The end of a quoted run opened at `from` by `quote`, a doubled quote staying inside. */
function endOfQuoted(sql: string, from: number, quote: string): number {
  let i = from + 1;
  while (i < sql.length) {
    if (sql[i] === quote) {
      if (sql[i + 1] === quote) i += 2;
      else return i + 1;
    } else i++;
  }
  return sql.length;
}

export function tokenize(sql: string): Token[] {
  const tokens: Token[] = [];
  let i = 0;
  const push = (kind: TokenKind, end: number) => {
    tokens.push({ kind, text: sql.slice(i, end), start: i });
    i = end;
  };
  while (i < sql.length) {
    const c = sql[i]!;
    if (/\s/.test(c)) {
      let end = i + 1;
      while (end < sql.length && /\s/.test(sql[end]!)) end++;
      push("space", end);
    } else if (sql.startsWith("--", i)) {
      const line = sql.indexOf("\n", i);
      push("comment", line < 0 ? sql.length : line);
    } else if (sql.startsWith("/*", i)) push("comment", endOfBlockComment(sql, i));
    else if (c === "'") push("string", endOfQuoted(sql, i, "'"));
    else if (c === '"') push("quoted", endOfQuoted(sql, i, '"'));
    else if (/[0-9]/.test(c) || (c === "." && /[0-9]/.test(sql[i + 1] ?? ""))) {
      const match = /^(\d*\.?\d+(?:[eE][-+]?\d+)?|\d+\.)/.exec(sql.slice(i));
      push("number", i + (match?.[0].length ?? 1));
    } else if (isWordStart(c)) {
      let end = i + 1;
      while (end < sql.length && isWord(sql[end]!)) end++;
      push(KEYWORDS.has(sql.slice(i, end).toUpperCase()) ? "keyword" : "identifier", end);
    } else push("operator", i + 1);
  }
  return tokens;
}

/** A quoted identifier's name, its doubled quotes made single. */
const unquote = (text: string) => text.slice(1, text.endsWith('"') && text.length > 1 ? -1 : undefined).replaceAll('""', '"');

/** The names the statement mentions outside strings and comments, in lower case. */
export function mentionedNames(sql: string): Set<string> {
  const names = new Set<string>();
  for (const token of tokenize(sql)) {
    if (token.kind === "identifier" || token.kind === "keyword") names.add(token.text.toLowerCase());
    else if (token.kind === "quoted") names.add(unquote(token.text).toLowerCase());
  }
  return names;
}

/** The sources a statement reads: those whose name it mentions (names compare without case). */
export function sourcesUsed<S extends { readonly name: string }>(sql: string, sources: readonly S[]): S[] {
  const names = mentionedNames(sql);
  return sources.filter((source) => names.has(source.name.toLowerCase()));
}

export interface WordAtCaret {
  /** Where the word starts; the word runs to the caret. */
  readonly start: number;
  readonly word: string;
  /** The name before a dot directly in front of the word ("v" in "v.mon"), else null. */
  readonly qualifier: string | null;
}

/** The identifier being typed at `caret`, or null inside a string, a comment or a quoted name. */
export function wordAtCaret(sql: string, caret: number): WordAtCaret | null {
  const inside = tokenize(sql.slice(0, caret)).at(-1);
  if (inside && (inside.kind === "string" || inside.kind === "comment" || inside.kind === "quoted")) {
    const closed = inside.kind === "comment" ? inside.text.startsWith("/*") && inside.text.endsWith("*/") && inside.text.length >= 4 : inside.text.length > 1 && inside.text.endsWith(inside.text[0]!);
    if (!closed) return null;
  }
  let start = caret;
  while (start > 0 && isWord(sql[start - 1]!)) start--;
  const word = sql.slice(start, caret);
  let qualifier: string | null = null;
  if (sql[start - 1] === ".") {
    let q = start - 1;
    while (q > 0 && isWord(sql[q - 1]!)) q--;
    qualifier = sql.slice(q, start - 1) || null;
  }
  return { start, word, qualifier };
}

export interface Completion {
  readonly label: string;
  readonly kind: "source" | "column" | "keyword";
  /** The column's type, or the source's row count, shown beside it. */
  readonly detail?: string;
}

/**
 * What to offer for the word at the caret: after "name." the columns of that source (or of any
 * source when the name is an alias), else sources, then columns, then keywords that start with
 * the word. An empty word offers nothing unless it follows a dot or `forced` is set.
 */
export function completionsFor(
  at: WordAtCaret,
  catalogue: readonly { readonly name: string; readonly columns: readonly { readonly name: string; readonly data_type: string }[] }[],
  forced = false,
  limit = 12,
): Completion[] {
  const word = at.word.toLowerCase();
  if (word === "" && at.qualifier === null && !forced) return [];
  const starts = (label: string) => label.toLowerCase().startsWith(word) && label.toLowerCase() !== word;
  const seen = new Set<string>();
  const unique = (items: Completion[]) =>
    items.filter((item) => {
      const key = `${item.kind}:${item.label.toLowerCase()}`;
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    });
  const columnsOf = (entries: typeof catalogue) =>
    entries.flatMap((source) => source.columns.filter((column) => starts(column.name)).map((column) => ({ label: column.name, kind: "column" as const, detail: column.data_type })));
  if (at.qualifier !== null) {
    const named = catalogue.filter((source) => source.name.toLowerCase() === at.qualifier!.toLowerCase());
    return unique(columnsOf(named.length > 0 ? named : catalogue)).slice(0, limit);
  }
  return unique([
    ...catalogue.filter((source) => starts(source.name)).map((source) => ({ label: source.name, kind: "source" as const })),
    ...columnsOf(catalogue),
    ...SQL_KEYWORDS.filter((keyword) => word !== "" && starts(keyword)).map((keyword) => ({ label: keyword, kind: "keyword" as const })),
  ]).slice(0, limit);
}

/** A column name as it can be typed in a statement: bare when it is a plain lower-case word, else quoted. */
export function typedName(name: string): string {
  return /^[a-z_][a-z0-9_]*$/.test(name) && !KEYWORDS.has(name.toUpperCase()) ? name : `"${name.replaceAll('"', '""')}"`;
}
