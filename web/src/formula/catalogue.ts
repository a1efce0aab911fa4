// The catalogue that describes every function to the formula bar: category, signature, argument
// counts and French help. Entries are built from a compact signature text:
// "a,[b],...c:string" = a required number, an optional number, a repeating text.
import { CATALOGUE_DATA, type CatalogueRow } from "./catalogue/data";

export type Category = "math" | "stats" | "text" | "logical" | "lookup" | "date" | "financial" | "conditional";
export type ParamType = "number" | "string" | "boolean" | "range" | "ref" | "any";

export interface Param {
  readonly name: string;
  readonly type: ParamType;
  readonly optional?: boolean;
}

export interface CatalogueEntry {
  readonly name: string;
  readonly category: Category;
  readonly signature: readonly Param[];
  readonly minArgs: number;
  /** Infinity when the last parameter repeats. */
  readonly maxArgs: number;
  readonly excelEquivalent?: string;
  readonly helpLevel1: { readonly description: string; readonly examples: readonly string[]; readonly interpretation?: string };
  readonly helpLevel2Slug?: string;
  readonly availableSince: "V1";
}

const TYPES: ReadonlySet<string> = new Set(["number", "string", "boolean", "range", "ref", "any"]);

/** Reads a compact signature; an unknown type fails the loading of the library. */
export function parseSignature(name: string, text: string): { params: Param[]; minArgs: number; maxArgs: number } {
  const params: Param[] = [];
  let minArgs = 0;
  let maxArgs = 0;
  for (const raw of text === "" ? [] : text.split(",")) {
    let piece = raw.trim();
    let optional = false;
    let repeat = false;
    if (piece.startsWith("[") && piece.endsWith("]")) {
      optional = true;
      piece = piece.slice(1, -1);
    }
    if (piece.startsWith("...")) {
      repeat = true;
      piece = piece.slice(3);
    }
    const [pname, ptype = "number"] = piece.split(":") as [string, string?];
    if (!TYPES.has(ptype)) throw new Error(`catalog-extra: unknown arg type "${ptype}" (${name})`);
    params.push(optional ? { name: pname, type: ptype as ParamType, optional: true } : { name: pname, type: ptype as ParamType });
    if (repeat) maxArgs = Infinity;
    else maxArgs++;
    if (!optional) minArgs++;
  }
  return { params, minArgs, maxArgs };
}

function entryOf(row: CatalogueRow): CatalogueEntry {
  const [name, category, signature, description, example, extra] = row;
  const { params, minArgs, maxArgs } = parseSignature(name, signature);
  const entry: CatalogueEntry = {
    name,
    category,
    signature: params,
    minArgs: extra?.minArgs ?? minArgs,
    maxArgs: extra?.maxArgs ?? maxArgs,
    helpLevel1: extra?.interpretation
      ? { description, examples: [example], interpretation: extra.interpretation }
      : { description, examples: [example] },
    availableSince: "V1",
  };
  const excel = extra?.excel === undefined ? name : extra.excel;
  return {
    ...entry,
    ...(excel ? { excelEquivalent: excel } : {}),
    ...(extra?.slug ? { helpLevel2Slug: extra.slug } : {}),
  };
}

let built: readonly CatalogueEntry[] | null = null;

/** Every entry, in catalogue order (by category, then as listed). */
export function catalogue(): readonly CatalogueEntry[] {
  built ??= CATALOGUE_DATA.map(entryOf);
  return built;
}
