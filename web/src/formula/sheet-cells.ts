// Finding sheets by id and the formula cells inside a zone, for the walk and the invalidation.
import { type SheetId, parseAddress } from "./address";
import { classifyCell } from "./classify";
import type { EvaluationContext, SheetView } from "./context";
import type { Rectangle } from "./dependencies";
import type { FormulaCellIndex } from "./formula-cells";

/** How a written sheet name is found; null when the context resolves no name. */
export function sheetIdsByName(ctx: EvaluationContext): ((name: string) => SheetId | null) | null {
  const resolver = ctx.sheetResolver;
  return resolver ? (name) => resolver(name)?.id ?? null : null;
}

export function sheetView(id: SheetId, ctx: EvaluationContext): SheetView | null {
  if (id === ctx.sheet.id) return ctx.sheet;
  return ctx.sheetById?.(id) ?? null;
}

/** Calls `f` with each non-empty cell of a sheet that can list them. */
export function eachText(view: SheetView, f: (row: number, col: number, text: string) => void): void {
  if (view.forEachText) return view.forEachText(f);
  const list = view.listCells?.();
  if (!list) return;
  for (const [address, text] of list) {
    const p = parseAddress(address);
    if (p) f(p.row, p.col, text);
  }
}

/** Whether a text opens as a formula may: with "=", "+" or "-". */
export const opensFormula = (text: string): boolean => {
  const first = text.charCodeAt(0);
  return first === 61 || first === 43 || first === 45;
};

/** Calls `f` with each cell of a sheet that can list them whose text may be a formula (see `opensFormula`). */
export function eachFormulaText(view: SheetView, f: (row: number, col: number, text: string) => void): void {
  if (view.forEachFormulaText) return view.forEachFormulaText(f);
  eachText(view, (row, col, text) => {
    if (opensFormula(text)) f(row, col, text);
  });
}

/**
 * Calls `f` for each formula cell of a zone: through the sheet's formula index when there is one,
 * else reading the sheet's list when it is the cheaper way.
 */
export function formulaCellsIn(view: SheetView, z: Rectangle, index: FormulaCellIndex | null, f: (row: number, col: number) => void): void {
  let r2 = z.r2;
  let c2 = z.c2;
  if (view.extent) {
    const ext = view.extent();
    r2 = Math.min(r2, ext.rows - 1);
    c2 = Math.min(c2, ext.cols - 1);
  }
  if (r2 < z.r1 || c2 < z.c1) return;
  if (index) return index.forEachIn(z.r1, z.c1, r2, c2, f);
  const area = (r2 - z.r1 + 1) * (c2 - z.c1 + 1);
  const list = view.listCells?.();
  if (list && list.size < area) {
    for (const [address, text] of list) {
      if (classifyCell(text).kind !== "formula") continue;
      const p = parseAddress(address);
      if (p && p.row >= z.r1 && p.row <= r2 && p.col >= z.c1 && p.col <= c2) f(p.row, p.col);
    }
    return;
  }
  for (let r = z.r1; r <= r2; r++)
    for (let c = z.c1; c <= c2; c++) {
      const text = view.textAt(r, c);
      if (text && classifyCell(text).kind === "formula") f(r, c);
    }
}
