// Source names: each source is a table of the query, named by the rule the query engine
// applies (a letter or "_", then letters, digits or "_", 63 at most, no SQL word it reserves).
// A file's name gives a source name that already follows it, so adding a file never ends on a
// refusal the user has to decode.

export const SOURCE_NAME_PATTERN = /^[A-Za-z_][A-Za-z0-9_]{0,62}$/;

/** The words the engine refuses as source names, compared in lower case. */
export const RESERVED_SOURCE_NAMES: ReadonlySet<string> = new Set(
  (
    "all alter and any as asc attach between by case cast column copy create cross default delete desc describe detach distinct drop " +
    "else end except exists export false from full group having import in information_schema inner insert install intersect into is " +
    "join left like limit load main natural not null offset on or order outer pg_catalog pivot pragma qualify right select set show " +
    "summarize system table temp then true union unpivot update using values when where window with"
  ).split(" "),
);

export type SourceNameProblem = "pattern" | "reserved" | "taken";

/** Why `name` cannot name a new source beside `taken` (compared without case), or null. */
export function sourceNameProblem(name: string, taken: readonly string[]): SourceNameProblem | null {
  if (!SOURCE_NAME_PATTERN.test(name)) return "pattern";
  if (RESERVED_SOURCE_NAMES.has(name.toLowerCase())) return "reserved";
  if (taken.some((other) => other.toLowerCase() === name.toLowerCase())) return "taken";
  return null;
}

/**
 * A valid name made from a file name or a typed label: the extension dropped, accents taken
 * off, every other character an underscore, a leading digit guarded, cut to 63, and a number
 * added while it is reserved or taken.
 */
export function sourceNameFrom(label: string, taken: readonly string[]): string {
  const base = label.replace(/^.*[\\/]/, "").replace(/\.[^.]*$/, "") || label;
  let name = base
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[^A-Za-z0-9_]+/g, "_")
    .replace(/^_+|_+$/g, "")
    .toLowerCase();
  if (name === "") name = "source";
  if (/^[0-9]/.test(name)) name = `_${name}`;
  name = name.slice(0, 63);
  if (sourceNameProblem(name, taken) === null) return name;
  for (let n = 2; ; n++) {
    const suffix = `_${n}`;
    const candidate = name.slice(0, 63 - suffix.length) + suffix;
    if (sourceNameProblem(candidate, taken) === null) return candidate;
  }
}

/** The kind of file source for a path: Parquet by its extension, otherwise delimited text. */
export function fileSourceKind(path: string): "csv" | "parquet" | null {
  const extension = /\.([^./\\]+)$/.exec(path)?.[1]?.toLowerCase();
  if (extension === "parquet") return "parquet";
  if (extension === "csv" || extension === "tsv" || extension === "txt") return "csv";
  return null;
}

export const fileName = (path: string) => path.replace(/^.*[\\/]/, "");
