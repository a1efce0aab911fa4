// Dependency zones of a formula (the cells and rectangles it reads, or "all" when it cannot be
// known), the invalidation of a memo after an edit, and the dependency walk that fills the memo
// bottom-up when a chain is deeper than the evaluation depth allows.
import type { SheetId } from "./address";
import type { Node } from "./ast";
import { MAX_COLS, MAX_ROWS, WHOLE_COLUMN_END, WHOLE_ROW_END } from "./limits";

/** Functions whose result can change without any cell changing, or whose reads cannot be known. */
export const VOLATILE_FUNCTIONS: ReadonlySet<string> = new Set(["NOW", "TODAY", "RAND", "RANDBETWEEN", "RANDARRAY", "INDIRECT", "OFFSET"]);

/** Rows r1 to r2 of columns c1 to c2, 0-based, both ends included. */
export interface Rectangle {
  readonly r1: number;
  readonly c1: number;
  readonly r2: number;
  readonly c2: number;
}

/** A rectangle read by a formula; `sheet` is the written name, or the named range's sheet id. */
export interface Zone extends Rectangle {
  readonly sheetName: string | null;
  readonly sheetId: SheetId | null;
}

export type Zones = "all" | readonly Zone[];

/** Whether a call reads only where its argument points (ROW(A1), ISBLANK(A1)), not the value there. */
function readsOnlyTheReference(fn: string, arg: Node): boolean {
  const plain = (n: Node): boolean => n.type === "cell" || n.type === "range" || (n.type === "named" && plain(n.expr));
  if (fn === "ROW" || fn === "COLUMN" || fn === "ISFORMULA") return plain(arg);
  return fn === "ISBLANK" && arg.type === "cell";
}

/**
 * The zones of a tree; `known` says whether a function name is in the library. With
 * `valuesOnly`, references whose values are never read (ROW(A1)) are left out: what is left is
 * what can make a reference loop.
 */
export function zonesOf(root: Node, known: (name: string) => boolean, valuesOnly = false): Zones {
  const out: Zone[] = [];
  // A copy of the exact size: the lists are kept for every formula text.
  return visitZones(root, null, known, valuesOnly, out) ? out.slice() : "all";
}

/** Adds the zones of a node to `out`; false when its reads cannot be known. A function, not a closure: it runs for every formula text. */
function visitZones(node: Node, scope: SheetId | null, known: (name: string) => boolean, valuesOnly: boolean, out: Zone[]): boolean {
  switch (node.type) {
    case "number":
    case "string":
    case "boolean":
    case "error":
      return true;
    case "cell":
      out.push(zone(node.sheet, scope, node.row, node.col, node.row, node.col));
      return true;
    case "range": {
      const r2 = node.r2 === WHOLE_COLUMN_END ? MAX_ROWS - 1 : node.r2;
      const c2 = node.c2 === WHOLE_ROW_END ? MAX_COLS - 1 : node.c2;
      out.push(zone(node.sheet, scope, Math.min(node.r1, r2), Math.min(node.c1, c2), Math.max(node.r1, r2), Math.max(node.c1, c2)));
      return true;
    }
    case "spill":
      return false;
    case "unary":
    case "percent":
      return visitZones(node.operand, scope, known, valuesOnly, out);
    case "binary":
      return visitZones(node.left, scope, known, valuesOnly, out) && visitZones(node.right, scope, known, valuesOnly, out);
    case "call": {
      if (VOLATILE_FUNCTIONS.has(node.name) || !known(node.name)) return false;
      for (let i = 0; i < node.args.length; i++) {
        const a = node.args[i]!;
        if (valuesOnly && readsOnlyTheReference(node.name, a)) continue;
        if (!visitZones(a, scope, known, valuesOnly, out)) return false;
      }
      return true;
    }
    case "named":
      return visitZones(node.expr, node.sheetId ?? scope, known, valuesOnly, out);
  }
}

function zone(sheetName: string | null, scope: SheetId | null, r1: number, c1: number, r2: number, c2: number): Zone {
  return { sheetName, sheetId: sheetName === null ? scope : null, r1, c1, r2, c2 };
}

/** A zone whose sheet is known by id. */
export interface ResolvedZone extends Rectangle {
  readonly sheet: SheetId;
}

/** Resolves the sheets of zones for a formula of `home`; null when a written sheet is unknown. */
export function resolveZones(zones: readonly Zone[], home: SheetId, byName: ((name: string) => SheetId | null) | null): ResolvedZone[] | null {
  const out: ResolvedZone[] = [];
  for (const z of zones) {
    const sheet = zoneSheet(z, home, byName);
    if (sheet === null) return null;
    out.push({ sheet, r1: z.r1, c1: z.c1, r2: z.r2, c2: z.c2 });
  }
  return out;
}

/** The sheet of a zone read by a formula of `home`; null when its written name is unknown. */
export function zoneSheet(z: Zone, home: SheetId, byName: ((name: string) => SheetId | null) | null): SheetId | null {
  if (z.sheetName !== null) return byName ? byName(z.sheetName) : null;
  return z.sheetId ?? home;
}

export function zoneContains(z: ResolvedZone, sheet: SheetId, row: number, col: number): boolean {
  return z.sheet === sheet && row >= z.r1 && row <= z.r2 && col >= z.c1 && col <= z.c2;
}
