// The virtualised grid of the active sheet: only the rows and columns in view are drawn, so
// a sheet of any size scrolls smoothly. Headers and frozen panes stay in place (sticky
// layers), cells are placed absolutely at their own position with their formatting, and the
// keyboard moves, extends, edits and clears. Header edges are dragged to size a column or a
// row; floating charts are moved and resized with the mouse.
import { type CSSProperties, type KeyboardEvent, type ReactNode, type UIEvent, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { Funnel } from "lucide-react";
import { useTranslation } from "react-i18next";
import { addressOf, columnLetters, isError, showValue } from "../../../formula";
import { usePrefs } from "../../../prefs/theme";
import type { BorderSide, FloatingChart } from "../settings/documents";
import { cellLook, formatValue, mayOverflow } from "./cellFormat";
import { FormulaInput } from "./FormulaInput";
import { formulaErrorText } from "./formulaErrorText";
import { fileReadersWhenIdle } from "./idleFiling";
import { type Bounds, type CellPos, type Selection, moveSelection, rectOf, single } from "./selection";
import { NO_CELLS, type WorkbookSession } from "./session";
import { SheetChart } from "./SheetChart";
import { useStable } from "./stable";
import type { PixelBox } from "./sheetActions";
import { COL_WIDTH, ROW_HEIGHT, type SheetLook, chartTable, mergeOf, sheetLook } from "./sheetLook";
import { condLook, listRuleAt } from "./sheetRules";

export { COL_WIDTH, ROW_HEIGHT };
export const HEADER_WIDTH = 52;
export const HEADER_HEIGHT = 24;
const MIN_SIZE = 8;
/** The room a cell's padding (px-1 on each side) takes from its text. */
const CELL_PADDING = 8;

const ALIGN = { left: "text-left", center: "text-center", right: "text-right" } as const;

/** The pixels of a text of this size (in points of the size list). */
const fontPixels = (size: number) => Math.round((size * 7) / 6);

export interface Editing {
  readonly pos: CellPos;
  readonly text: string;
  /** Where the typing happens: over the cell or in the formula bar. */
  readonly where: "cell" | "bar";
}

export interface GridProps {
  readonly session: WorkbookSession;
  readonly revision: number;
  readonly selection: Selection;
  readonly editing: Editing | null;
  onSelect(s: Selection): void;
  onEdit(e: Editing | null): void;
  onCommit(move: { dr: number; dc: number } | null): void;
  onClear(): void;
  onToggleCheckbox(pos: CellPos): void;
  onFilterMenu(col: number, at: { x: number; y: number }): void;
  onResize(axis: "row" | "col", index: number, size: number): void;
  onChartChange(chart: FloatingChart): void;
  onChartRemove(id: string): void;
  onPick(pos: CellPos, value: string): void;
  /** The selection's fill handle was dragged to a new corner. */
  onFill(to: CellPos): void;
  /** The selected block was dragged by its border to a new top-left cell. */
  onMoveBlock(to: CellPos): void;
  /** Tab or Enter pressed on the grid. */
  onStep(key: "Tab" | "Enter", shift: boolean): void;
}

interface Viewport {
  top: number;
  left: number;
  width: number;
  height: number;
}

/** The rows or columns in view with a margin, as [first, last] (fixed sizes). */
export function visibleSpan(offset: number, size: number, step: number, count: number): [number, number] {
  const first = Math.max(0, Math.floor(offset / step) - 2);
  const last = Math.min(count - 1, Math.ceil((offset + size) / step) + 2);
  return [first, last];
}

const borderCss = (side: BorderSide | undefined): string | undefined => {
  if (side === undefined) return undefined;
  const style = side === true ? "thin" : side.style;
  const color = side === true ? undefined : side.color;
  return `${style === "thick" ? 3 : style === "medium" ? 2 : 1}px solid ${color ?? "var(--color-ink)"}`;
};

/** The size the grid last had, and the window's then. */
/** The part of the sheet the grid shows, in the sheet's pixels (headers left out); null while no grid is drawn. */
let shownArea: PixelBox | null = null;
export const gridShownArea = (): PixelBox | null => shownArea;

let lastGridSize: { windowWidth: number; windowHeight: number; width: number; height: number } | null = null;

/** One drawn region of the grid (body or a frozen pane): rows, columns, and where (0, 0) lies. */
interface Region {
  readonly key: string;
  readonly rows: readonly [number, number];
  readonly cols: readonly [number, number];
  readonly top: (r: number) => number;
  readonly left: (c: number) => number;
}

/** A mouse drag under way; `now` is where it stands (read when the button is let go). */
type Drag =
  | { kind: "select" }
  | { kind: "resize"; axis: "row" | "col"; index: number; start: number; size: number; now?: number }
  | { kind: "chart"; chart: FloatingChart; mode: "move" | "size"; x: number; y: number; now?: FloatingChart }
  | { kind: "fill"; now?: CellPos }
  | { kind: "move"; from: CellPos; now?: CellPos };

export function Grid(props: GridProps) {
  const { session, revision, selection, editing, onSelect, onEdit, onCommit, onClear } = props;
  const { t, i18n } = useTranslation("tabrio");
  const theme = usePrefs((s) => s.theme);
  const scroller = useRef<HTMLDivElement>(null);
  // The first drawing covers the window, which holds the grid, so it needs no layout read. A
  // sheet's frame, measured before its cells are drawn, starts from the size the grid had in a
  // window of this size: when that is still its size, the frame is not drawn again.
  const [view, setView] = useState<Viewport>(() => {
    const known = session.partial === NO_CELLS ? lastGridSize : null;
    const width = window.innerWidth || 1200;
    const height = window.innerHeight || 800;
    if (known && known.windowWidth === width && known.windowHeight === height) return { top: 0, left: 0, width: known.width, height: known.height };
    return { top: 0, left: 0, width, height };
  });
  const drawnView = useRef(view);
  drawnView.current = view;
  useEffect(() => {
    shownArea = { x: view.left, y: view.top, w: Math.max(0, view.width - HEADER_WIDTH), h: Math.max(0, view.height - HEADER_HEIGHT) };
    return () => {
      shownArea = null;
    };
  }, [view]);
  /** The grid's own size once laid out; scrolling draws to it. */
  const size = useRef<{ width: number; height: number } | null>(null);
  // Where the grid stands is known from its last scroll and its observed size, so that a cell
  // already in view is revealed without reading the element: a read would lay out the page in
  // the middle of the commit, and it is laid out again once the edit's effects have run.
  const scrolledTo = useRef<{ top: number; left: number } | null>(null);
  const [sizing, setSizing] = useState<{ axis: "row" | "col"; index: number; size: number } | null>(null);
  const [chartDraft, setChartDraft] = useState<FloatingChart | null>(null);
  const [target, setTarget] = useState<CellPos | null>(null);
  const [listOpen, setListOpen] = useState(false);
  const drag = useRef<Drag | null>(null);
  const drawnCells = useRef<{ context: readonly unknown[]; cells: Map<string, { gap: number; width: number; height: number; shows: CellShows; node: ReactNode }> }>({ context: [], cells: new Map() });
  const drawnHeaders = useRef<{ t: unknown; nodes: Map<string, { look: string; node: ReactNode }> }>({ t: null, nodes: new Map() });
  const drawnColumns = useRef(new Map<string, { look: string; line: ReactNode[]; node: ReactNode }>());
  const drawnLines = useRef(new Map<string, { at: number[]; nodes: ReactNode[] }>());
  const sheet = session.activeSheet;
  const bounds: Bounds = { rows: sheet.row_count, cols: sheet.col_count };
  const base = sheetLook(session, revision);
  const look: SheetLook = sizing ? withSize(base, sizing) : base;
  const { rows, cols } = look;

  // Read when the observer reports, after a layout: a grid that fits in what is drawn is not
  // drawn again (a state set even to the same value can cost one more rendering).
  // `exact`: drawn to the grid's own size even when what is drawn covers it.
  const measure = useCallback((exact = false) => {
    const el = scroller.current;
    if (!el) return;
    const next = { top: el.scrollTop, left: el.scrollLeft, width: el.clientWidth, height: el.clientHeight };
    size.current = { width: next.width, height: next.height };
    scrolledTo.current = { top: next.top, left: next.left };
    lastGridSize = { windowWidth: window.innerWidth, windowHeight: window.innerHeight, width: next.width, height: next.height };
    const v = drawnView.current;
    if (v.top === next.top && v.left === next.left && (exact ? v.width === next.width && v.height === next.height : v.width >= next.width && v.height >= next.height)) return;
    setView(next);
  }, []);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const observer = new ResizeObserver(() => measure());
    observer.observe(el);
    return () => observer.disconnect();
  }, [measure]);

  const fr = Math.min(look.frozen.rows, bounds.rows - 1);
  const fc = Math.min(look.frozen.cols, bounds.cols - 1);
  const frozenH = rows.offset(fr);
  const frozenW = cols.offset(fc);

  /** Scrolls a cell into view (the part of the grid that scrolls). */
  const reveal = (p: CellPos) => {
    const el = scroller.current;
    if (!el) return;
    const at = scrolledTo.current ?? { top: el.scrollTop, left: el.scrollLeft };
    const shown = size.current ?? { width: el.clientWidth, height: el.clientHeight };
    if (p.row >= fr) {
      const top = rows.offset(p.row) - frozenH;
      const h = rows.size(p.row);
      const to = top < at.top ? top : top + h > at.top + shown.height - HEADER_HEIGHT - frozenH ? top + h - shown.height + HEADER_HEIGHT + frozenH : null;
      // Set, the scroll may be cut short at the sheet's end: it is read again.
      if (to !== null) (el.scrollTop = to), (scrolledTo.current = null);
    }
    if (p.col >= fc) {
      const left = cols.offset(p.col) - frozenW;
      const w = cols.size(p.col);
      const to = left < at.left ? left : left + w > at.left + shown.width - HEADER_WIDTH - frozenW ? left + w - shown.width + HEADER_WIDTH + frozenW : null;
      if (to !== null) (el.scrollLeft = to), (scrolledTo.current = null);
    }
  };

  const select = (s: Selection) => {
    setListOpen(false);
    onSelect(s);
  };

  // A grid just drawn starts at its first cell, where the selection starts: the first reveal
  // would only force a layout before the first frame.
  const revealed = useRef(false);
  useLayoutEffect(() => {
    const first = !revealed.current;
    revealed.current = true;
    if (first && selection.corner.row === 0 && selection.corner.col === 0) return;
    reveal(selection.corner);
  }, [selection.corner.row, selection.corner.col]);

  /** The next visible row or column from i in direction d (hidden ones are skipped). */
  const step = (axis: "row" | "col", i: number, d: number) => {
    const a = axis === "row" ? rows : cols;
    let j = i + d;
    while (j > 0 && j < a.count - 1 && a.size(j) === 0) j += d;
    return Math.min(Math.max(j, 0), a.count - 1) - i;
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.target !== e.currentTarget) return;
    // Text kept in the formula bar (a value the validation refused) is given up with Escape.
    if (editing?.where === "bar" && e.key === "Escape") return onEdit(null);
    if (editing) return;
    if (e.key === "Escape" && listOpen) return setListOpen(false);
    const arrows: Record<string, [number, number]> = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
    const arrow = arrows[e.key];
    const from = e.shiftKey ? selection.corner : selection.active;
    if (arrow) {
      e.preventDefault();
      const [dr, dc] = e.ctrlKey || e.metaKey ? [arrow[0] * bounds.rows, arrow[1] * bounds.cols] : [arrow[0] && step("row", from.row, arrow[0]), arrow[1] && step("col", from.col, arrow[1])];
      select(moveSelection(selection, dr, dc, e.shiftKey, bounds));
    } else if (e.key === "Tab" || e.key === "Enter") {
      e.preventDefault();
      props.onStep(e.key, e.shiftKey);
    } else if (e.key === "Home" || e.key === "End") {
      e.preventDefault();
      const ctrl = e.ctrlKey || e.metaKey;
      const used = session.workbook.context(sheet.id).sheet.extent?.() ?? { rows: 1, cols: 1 };
      const to =
        e.key === "Home" ? (ctrl ? { row: 0, col: 0 } : { row: from.row, col: 0 }) : ctrl ? { row: Math.max(0, used.rows - 1), col: Math.max(0, used.cols - 1) } : { row: from.row, col: Math.max(0, used.cols - 1) };
      select(e.shiftKey ? { active: selection.active, corner: to } : single(to));
    } else if (e.key === "F2") {
      e.preventDefault();
      const p = selection.active;
      onEdit({ pos: p, text: session.cellText(p.row, p.col), where: "cell" });
    } else if (e.key === "Delete" || e.key === "Backspace") {
      e.preventDefault();
      onClear();
    } else if (e.key === " " && look.checkboxes[`${selection.active.row},${selection.active.col}`]) {
      e.preventDefault();
      props.onToggleCheckbox(selection.active);
    } else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) {
      e.preventDefault();
      onEdit({ pos: selection.active, text: e.key, where: "cell" });
    }
  };

  const onScroll = (e: UIEvent<HTMLDivElement>) => {
    const el = e.currentTarget;
    scrolledTo.current = { top: el.scrollTop, left: el.scrollLeft };
    const width = size.current?.width ?? view.width;
    const height = size.current?.height ?? view.height;
    setView((v) => (v.top === el.scrollTop && v.left === el.scrollLeft && v.width === width && v.height === height ? v : { top: el.scrollTop, left: el.scrollLeft, width, height }));
  };

  const bodyRows = rows.span(view.top + frozenH, view.top + view.height);
  const bodyCols = cols.span(view.left + frozenW, view.left + view.width);
  const bodyR: [number, number] = [Math.max(fr, bodyRows[0]), bodyRows[1]];
  const bodyC: [number, number] = [Math.max(fc, bodyCols[0]), bodyCols[1]];
  const sel = rectOf(selection);
  const totalWidth = HEADER_WIDTH + cols.total;
  const totalHeight = HEADER_HEIGHT + rows.total;
  // Drawn from its first screen only, the sheet shows what those cells alone settle: no
  // spill, conditional look or chart, which may read cells not loaded yet.
  const partial = session.partial !== null;
  // Before any cell is in, the sheet's frame is drawn alone, and laid out at once while the
  // cells are read: left to the browser, its layout would wait for them and come with theirs.
  // Measured then, the cells to come are drawn for the grid's own size, not the window's.
  const noCells = session.partial === NO_CELLS;
  useLayoutEffect(() => {
    if (noCells) measure(true);
  }, [noCells, measure]);
  const spilled = partial ? NO_SPILLS : spilledValues(session, revision);
  // What a drawing computed (a scroll or an edit brings cells into view) is made ready for the
  // next edit while the page waits for it.
  useEffect(() => (partial ? undefined : fileReadersWhenIdle(session.workbook, sheet.id)));

  const regions: Region[] = [{ key: "body", rows: bodyR, cols: bodyC, top: (r) => HEADER_HEIGHT + rows.offset(r), left: (c) => HEADER_WIDTH + cols.offset(c) }];
  if (fr > 0) regions.push({ key: "top", rows: [0, fr - 1], cols: bodyC, top: (r) => rows.offset(r), left: (c) => HEADER_WIDTH + cols.offset(c) });
  if (fc > 0) regions.push({ key: "left", rows: bodyR, cols: [0, fc - 1], top: (r) => HEADER_HEIGHT + rows.offset(r), left: (c) => cols.offset(c) });
  if (fr > 0 && fc > 0) regions.push({ key: "corner", rows: [0, fr - 1], cols: [0, fc - 1], top: (r) => rows.offset(r), left: (c) => cols.offset(c) });

  const spanOf = (r: number, c: number) => {
    const m = mergeOf(look.merges, r, c);
    const r2 = m ? m.r2 : r;
    const c2 = m ? m.c2 : c;
    return { w: cols.offset(c2 + 1) - cols.offset(c), h: rows.offset(r2 + 1) - rows.offset(r) };
  };

  // What the cells of a column take from it unless they have their own: the size of plain
  // text, the height of a line of a row of the usual height, and that it does not wrap.
  const plainSize = cellLook(null, undefined, undefined, theme).size;

  /**
   * A cell's node, or null when it shows nothing. In a column (`gap`: the room left empty above
   * it) it is laid out in the column's flow and takes what it can from the column; a merged
   * cell, which may reach over other columns, is placed on its own.
   */
  const drawCell = (region: Region, r: number, c: number, gap: number | null, shows = cellShows(r, c)): ReactNode => {
    const address = addressOf(r, c);
    const key = `${r},${c}`;
    const { value, meta } = shows;
    const borders = look.borders[key];
    const comment = look.comments[key];
    const checkbox = look.checkboxes[key] === true;
    const cond = value === null || partial ? null : condLook(look.cond, r, c, value);
    if (value === null && !meta?.bg_color_hex && !meta?.bg_color_id && !borders && !comment && !checkbox && !cond?.background) return null;
    const styled = cellLook(value, meta, look.textStyles[key], theme);
    const shown = value === null ? "" : formatValue(value, meta?.number_format ?? null, look.numberStyles[key] ?? null, i18n.language);
    const { w, h } = spanOf(r, c);
    const inColumn = gap !== null;
    const style: CSSProperties = inColumn ? {} : { top: region.top(r), left: region.left(c), height: h, lineHeight: styled.wrap ? undefined : `${Math.min(h, rows.size(r)) - 1}px` };
    if (gap) style.marginTop = gap;
    if (!inColumn) style.width = w;
    else if (h !== ROW_HEIGHT) {
      style.height = h;
      style.lineHeight = `${h - 1}px`;
    }
    const background = cond?.background ?? styled.background;
    if (background) style.background = background;
    const color = cond?.color ?? styled.color;
    if (color) style.color = color;
    if (styled.bold) style.fontWeight = 600;
    if (styled.italic) style.fontStyle = "italic";
    if (!inColumn || styled.size !== plainSize) style.fontSize = fontPixels(styled.size);
    if (styled.wrap) {
      style.whiteSpace = "normal";
      style.lineHeight = 1.2;
    }
    if (borders) {
      style.borderTop = borderCss(borders.top);
      style.borderBottom = borderCss(borders.bottom);
      style.borderLeft = borderCss(borders.left);
      style.borderRight = borderCss(borders.right);
    }
    const checked = checkbox && (value === true || showValue(value).toUpperCase() === "TRUE");
    // A box that clips its text costs a layer of its own: only a text that may not fit gets one.
    const clips = !inColumn || styled.wrap || checkbox || cond?.bar !== undefined || mayOverflow(shown, fontPixels(styled.size), w - CELL_PADDING);
    // A comment's mark and a data bar are placed in their cell.
    const placed = !inColumn ? "absolute whitespace-nowrap" : comment || cond?.bar ? "relative h-(--row-height)" : "h-(--row-height)";
    return (
      <div
        key={`${region.key}-${address}`}
        data-cell={value !== null || checkbox ? address : undefined}
        data-bold={styled.bold || undefined}
        title={comment ?? formulaErrorText(value, t) ?? undefined}
        className={`${placed} px-1 ${ALIGN[styled.align]}${clips ? " overflow-hidden" : ""}${isError(value) ? " text-danger" : ""}`}
        style={style}
      >
        {cond?.bar && <div aria-hidden className="absolute inset-y-1 left-0 opacity-60" style={{ width: `${Math.round(cond.bar.fraction * 100)}%`, background: cond.bar.color }} />}
        {checkbox ? (
          <input
            type="checkbox"
            aria-label={t("grid.checkbox", { address })}
            className="relative m-1 cursor-pointer"
            checked={checked}
            onMouseDown={(e) => e.stopPropagation()}
            onChange={() => props.onToggleCheckbox({ row: r, col: c })}
          />
        ) : (
          // Over a data bar the text needs a layer of its own; elsewhere it needs no node.
          cond?.bar ? <span className="relative">{shown}</span> : shown
        )}
        {comment && <span aria-label={t("grid.hasComment")} data-comment={comment} className="absolute right-0 top-0 h-0 w-0 border-l-[7px] border-t-[7px] border-l-transparent border-t-danger" />}
      </div>
    );
  };

  /** What a cell's node is drawn from, besides the sheet's look. */
  function cellShows(r: number, c: number): CellShows {
    const address = addressOf(r, c);
    const text = session.workbook.cellText(sheet.id, address);
    const spill = text === null ? spilled.get(address) : undefined;
    const value = text === null ? (spill ?? null) : session.settledAt(r, c) ? session.workbook.value(sheet.id, address) : null;
    return { text, value, meta: session.formatAt(r, c) };
  }

  // A cell is drawn again only when something it shows changed: an edit read by thousands of
  // formulas changes a few cells in view, and the rest of the screen is not built again. Kept
  // while the look of the cells stands, for sheets whose cells each draw from their own place
  // alone (no merge, conditional look, spill or checkbox).
  const cellContext = [theme, i18n.language, t, plainSize, sheet.id, someOf(look.borders), someOf(look.numberStyles), someOf(look.textStyles), someOf(look.comments)];
  const reusable = !partial && !noCells && look.merges.length === 0 && look.cond.length === 0 && spilled.size === 0 && someOf(look.checkboxes) === null;
  if (!reusable || drawnCells.current.cells.size > MAX_KEPT_CELLS || cellContext.some((item, i) => item !== drawnCells.current.context[i]))
    drawnCells.current = { context: cellContext, cells: new Map() };
  if (drawnColumns.current.size > MAX_KEPT_CELLS / 8) drawnColumns.current.clear();
  const keptCells = drawnCells.current.cells;

  /** A cell of a column, `gap` under the one above: as it was last drawn when nothing it shows changed. */
  const drawnCell = (region: Region, r: number, c: number, gap: number): ReactNode => {
    if (!reusable) return drawCell(region, r, c, gap);
    const shows = cellShows(r, c);
    const width = cols.size(c);
    const height = rows.size(r);
    const key = `${region.key}${r},${c}`;
    const kept = keptCells.get(key);
    if (kept && kept.gap === gap && kept.width === width && kept.height === height && kept.shows.text === shows.text && kept.shows.value === shows.value && kept.shows.meta === shows.meta) return kept.node;
    const node = drawCell(region, r, c, gap, shows);
    keptCells.set(key, { gap, width, height, shows, node });
    return node;
  };

  const drawRegion = (region: Region) => {
    const out: ReactNode[] = [];
    const [r1, r2] = region.rows;
    const [c1, c2] = region.cols;
    if (r2 < r1 || c2 < c1) return out;
    const top = region.top(r1);
    const left = region.left(c1);
    const height = region.top(r2) + rows.size(r2) - top;
    const width = region.left(c2) + cols.size(c2) - left;
    // The lines between cells, kept while they stand where they stood.
    const lineAt = [top, left, height, width];
    for (let c = c1; c <= c2 + 1; c++) if (c > c2 || cols.size(c) > 0) lineAt.push(c, region.left(c));
    lineAt.push(-1);
    for (let r = r1; r <= r2 + 1; r++) if (r > r2 || rows.size(r) > 0) lineAt.push(r, region.top(r));
    const keptLines = drawnLines.current.get(region.key);
    if (keptLines && keptLines.at.length === lineAt.length && keptLines.at.every((v, i) => v === lineAt[i])) out.push(...keptLines.nodes);
    else {
      const nodes: ReactNode[] = [];
      let i = 4;
      for (; lineAt[i] !== -1; i += 2) nodes.push(<div key={`vl${lineAt[i]}`} className="absolute w-px bg-line" style={{ left: lineAt[i + 1]! - 1, top, height }} />);
      for (i++; i < lineAt.length; i += 2) nodes.push(<div key={`hl${lineAt[i]}`} className="absolute h-px bg-line" style={{ top: lineAt[i + 1]! - 1, left, width }} />);
      drawnLines.current.set(region.key, { at: lineAt, nodes });
      out.push(...nodes);
    }
    // Each column's cells are laid out in one positioned box: a positioned box per cell would
    // cost a layer each to lay out and to paint. By columns, since an edit read down a column
    // (a total, a rate) changes one cell of every row in view: the other columns' boxes stay
    // as they were, and are neither looked at again nor laid out.
    const drawn = new Set<string>();
    for (let c = c1; c <= c2; c++) {
      const width = cols.size(c);
      if (width === 0) continue;
      const line: ReactNode[] = [];
      // Where the column's next cell would start if it followed the last one drawn.
      let end = top;
      for (let r = r1; r <= r2; r++) {
        if (rows.size(r) === 0) continue;
        const m = mergeOf(look.merges, r, c);
        const [ar, ac] = m ? [m.r1, m.c1] : [r, c];
        const key = `${ar},${ac}`;
        if (drawn.has(key)) continue;
        drawn.add(key);
        if (m) {
          const span = spanOf(ar, ac);
          out.push(<div key={`m${key}`} className="absolute bg-panel" style={{ top: region.top(ar), left: region.left(ac), width: span.w - 1, height: span.h - 1 }} />);
        }
        if (noCells) continue;
        const at = region.top(ar);
        const cell = m ? drawCell(region, ar, ac, null) : drawnCell(region, ar, ac, at - end);
        if (!cell) continue;
        if (m) out.push(cell);
        else {
          line.push(cell);
          end = at + rows.size(ar);
        }
      }
      if (line.length === 0) continue;
      // A column whose cells are all as they were is the same node, which is not looked at again.
      const columnKey = `${region.key}${c}`;
      const columnLook = `${top},${region.left(c)},${width},${plainSize}`;
      const kept = drawnColumns.current.get(columnKey);
      if (kept && kept.look === columnLook && kept.line.length === line.length && kept.line.every((n, i) => n === line[i])) out.push(kept.node);
      else {
        const node = (
          <div key={`col${c}`} className="absolute whitespace-nowrap" style={{ top, left: region.left(c), width, lineHeight: `${ROW_HEIGHT - 1}px`, fontSize: fontPixels(plainSize) }}>
            {line}
          </div>
        );
        drawnColumns.current.set(columnKey, { look: columnLook, line, node });
        out.push(node);
      }
    }
    // The selection, cut to the region.
    const sr1 = Math.max(sel.r1, r1), sr2 = Math.min(sel.r2, r2), sc1 = Math.max(sel.c1, c1), sc2 = Math.min(sel.c2, c2);
    if (sr1 <= sr2 && sc1 <= sc2) {
      const anchor = mergeOf(look.merges, sel.r1, sel.c1);
      const er = anchor && sel.r1 === sel.r2 && sel.c1 === sel.c2 ? anchor.r2 : sr2;
      const ec = anchor && sel.r1 === sel.r2 && sel.c1 === sel.c2 ? anchor.c2 : sc2;
      out.push(
        <div
          key="selection"
          aria-hidden
          data-testid={region.key === "body" ? "grid-selection" : undefined}
          className="pointer-events-none absolute z-[5] border-2 border-accent bg-accent/10"
          style={{ top: region.top(sr1), left: region.left(sc1), width: region.left(ec) + cols.size(ec) - region.left(sc1), height: region.top(er) + rows.size(er) - region.top(sr1) }}
        />,
      );
      if (er === sel.r2 && ec === sel.c2 && !editing)
        out.push(
          <div
            key="fill"
            data-testid={region.key === "body" ? "fill-handle" : undefined}
            title={t("grid.fillHandle")}
            className="absolute z-[7] h-2 w-2 cursor-crosshair border border-panel bg-accent"
            style={{ top: region.top(er) + rows.size(er) - 4, left: region.left(ec) + cols.size(ec) - 4 }}
            onMouseDown={(e) => {
              e.stopPropagation();
              e.preventDefault();
              drag.current = { kind: "fill" };
              setTarget(null);
            }}
          />,
        );
    }
    if (target && drag.current && (drag.current.kind === "fill" || drag.current.kind === "move")) {
      const moving = drag.current.kind === "move";
      const box = moving
        ? { r1: target.row, c1: target.col, r2: target.row + sel.r2 - sel.r1, c2: target.col + sel.c2 - sel.c1 }
        : { r1: Math.min(sel.r1, target.row), c1: Math.min(sel.c1, target.col), r2: Math.max(sel.r2, target.row), c2: Math.max(sel.c2, target.col) };
      if (box.r1 >= r1 && box.c1 >= c1)
        out.push(
          <div
            key="target"
            aria-hidden
            className="pointer-events-none absolute z-[6] border-2 border-dashed border-accent"
            style={{ top: region.top(box.r1), left: region.left(box.c1), width: cols.offset(box.c2 + 1) - cols.offset(box.c1), height: rows.offset(box.r2 + 1) - rows.offset(box.r1) }}
          />,
        );
    }
    // The list of a validated cell.
    const a = selection.active;
    const listRule = !editing && a.row >= r1 && a.row <= r2 && a.col >= c1 && a.col <= c2 ? listRuleAt(look.validation, a.row, a.col) : null;
    if (listRule) {
      out.push(
        <button
          key="list"
          type="button"
          aria-label={t("grid.pickValue")}
          className="absolute z-[8] flex h-5 w-5 items-center justify-center rounded bg-page text-xs text-muted hover:text-ink"
          style={{ top: region.top(a.row) + 2, left: region.left(a.col) + cols.size(a.col) - 22 }}
          onMouseDown={(e) => e.stopPropagation()}
          onClick={() => setListOpen((o) => !o)}
        >
          ▾
        </button>,
      );
      if (listOpen)
        out.push(
          <ul
            key="list-values"
            role="listbox"
            aria-label={t("grid.values")}
            className="absolute z-[40] max-h-48 min-w-32 overflow-auto rounded border border-line bg-panel py-1 text-sm shadow-lg"
            style={{ top: region.top(a.row) + rows.size(a.row), left: region.left(a.col) }}
            onMouseDown={(e) => e.stopPropagation()}
          >
            {(listRule.values ?? []).map((v) => (
              <li key={v} role="option" aria-selected={session.cellText(a.row, a.col) === v} className="cursor-pointer px-3 py-0.5 hover:bg-accent/15" onClick={() => (setListOpen(false), props.onPick(a, v))}>
                {v}
              </li>
            ))}
          </ul>,
        );
    }
    if (editing?.where === "cell" && editing.pos.row >= r1 && editing.pos.row <= r2 && editing.pos.col >= c1 && editing.pos.col <= c2)
      out.push(
        <div
          key="editor"
          className="absolute z-[25] border-2 border-accent bg-panel"
          style={{ top: region.top(editing.pos.row), left: region.left(editing.pos.col), minWidth: Math.max(cols.size(editing.pos.col), COL_WIDTH * 2), height: Math.max(rows.size(editing.pos.row), ROW_HEIGHT) }}
          onMouseDown={(e) => e.stopPropagation()}
        >
          <FormulaInput
            engine={session.workbook.engine}
            value={editing.text}
            label={t("grid.editor", { address: addressOf(editing.pos.row, editing.pos.col) })}
            testId="cell-editor"
            autoFocus
            className="h-full"
            onChange={(text) => onEdit({ ...editing, text })}
            onFinish={(key, shift) => {
              // Before the editor goes: the page is still laid out as it was painted, so the move
              // costs no layout, while a focused input taken out of the page, or a focus moved
              // after the edit is drawn, lays the page out in the middle of the commit.
              scroller.current?.focus({ preventScroll: true });
              if (key === "Escape") onEdit(null);
              else onCommit(key === "Enter" ? { dr: shift ? -1 : 1, dc: 0 } : { dr: 0, dc: shift ? -1 : 1 });
            }}
          />
        </div>,
      );
    return out;
  };

  // Headers with the edges that size them. A header's node is kept while it looks the same,
  // so that an edit, which moves the selection one cell, draws two headers again, not all.
  const onHeaderDown = useStable((axis: "row" | "col", i: number, shift: boolean) => {
    if (axis === "col") select({ active: { row: 0, col: shift ? selection.active.col : i }, corner: { row: bounds.rows - 1, col: i } });
    else select({ active: { row: shift ? selection.active.row : i, col: 0 }, corner: { row: i, col: bounds.cols - 1 } });
  });
  const onEdgeDown = useStable((axis: "row" | "col", i: number, at: number) => {
    const size = (axis === "col" ? cols : rows).size(i);
    drag.current = { kind: "resize", axis, index: i, start: at, size };
  });
  if (drawnHeaders.current.t !== t || drawnHeaders.current.nodes.size > MAX_KEPT_CELLS) drawnHeaders.current = { t, nodes: new Map() };
  const keptHeaders = drawnHeaders.current.nodes;
  const header = (axis: "row" | "col", i: number, pos: { top: number; left: number; width: number; height: number }) => {
    const active = axis === "col" ? i >= sel.c1 && i <= sel.c2 : i >= sel.r1 && i <= sel.r2;
    const filtered = axis === "col" && look.filter && i >= look.filter.range.c1 && i <= look.filter.range.c2 && look.filter.columns[String(i)] !== undefined;
    // A hidden neighbour before this header is marked on its edge.
    const afterHidden = i > 0 && (axis === "col" ? cols : rows).size(i - 1) === 0;
    const key = `${axis}${i}`;
    const seen = `${active},${filtered},${afterHidden},${pos.top},${pos.left},${pos.width},${pos.height}`;
    const kept = keptHeaders.get(key);
    if (kept?.look === seen) return kept.node;
    const node = (
      <div
        key={key}
        data-header={axis === "col" ? columnLetters(i) : String(i + 1)}
        data-after-hidden={afterHidden || undefined}
        className={`absolute select-none overflow-hidden border-b border-r border-line text-center text-xs leading-6 text-muted ${active ? "bg-accent/15 font-semibold" : "bg-page"} ${afterHidden ? (axis === "col" ? "border-l-2 border-l-accent" : "border-t-2 border-t-accent") : ""}`}
        style={pos}
        onMouseDown={(e) => {
          e.stopPropagation();
          onHeaderDown(axis, i, e.shiftKey);
        }}
      >
        {axis === "col" ? columnLetters(i) : i + 1}
        {filtered && <Funnel size={10} className="ml-1 inline text-accent" aria-label={t("filter.active")} />}
        <div
          role="separator"
          aria-orientation={axis === "col" ? "vertical" : "horizontal"}
          aria-label={t(axis === "col" ? "grid.colEdge" : "grid.rowEdge", { name: axis === "col" ? columnLetters(i) : i + 1 })}
          className={`absolute ${axis === "col" ? "right-0 top-0 h-full w-1.5 cursor-col-resize" : "bottom-0 left-0 h-1.5 w-full cursor-row-resize"} hover:bg-accent/50`}
          onMouseDown={(e) => {
            e.stopPropagation();
            e.preventDefault();
            onEdgeDown(axis, i, axis === "col" ? e.clientX : e.clientY);
          }}
        />
      </div>
    );
    keptHeaders.set(key, { look: seen, node });
    return node;
  };
  const colHeader = (c: number, left: number) => (cols.size(c) === 0 ? null : header("col", c, { top: 0, left, width: cols.size(c), height: HEADER_HEIGHT }));
  const rowHeader = (r: number, top: number) => (rows.size(r) === 0 ? null : header("row", r, { left: 0, top, width: HEADER_WIDTH, height: rows.size(r) }));
  const colHeaders = [];
  for (let c = bodyC[0]; c <= bodyC[1]; c++) colHeaders.push(colHeader(c, HEADER_WIDTH + cols.offset(c)));
  const frozenColHeaders = [];
  for (let c = 0; c < fc; c++) frozenColHeaders.push(colHeader(c, cols.offset(c)));
  const rowHeaders = [];
  for (let r = bodyR[0]; r <= bodyR[1]; r++) rowHeaders.push(rowHeader(r, HEADER_HEIGHT + rows.offset(r)));
  const frozenRowHeaders = [];
  for (let r = 0; r < fr; r++) frozenRowHeaders.push(rowHeader(r, rows.offset(r)));

  // Filter buttons on the header row of the filtered range.
  const filterButtons = (region: Region) => {
    const f = look.filter;
    if (!f) return [];
    const r = f.range.r1;
    if (r < region.rows[0] || r > region.rows[1]) return [];
    const out = [];
    for (let c = Math.max(f.range.c1, region.cols[0]); c <= Math.min(f.range.c2, region.cols[1]); c++) {
      if (cols.size(c) === 0) continue;
      const on = f.columns[String(c)] !== undefined;
      out.push(
        <button
          key={`f${c}`}
          type="button"
          aria-label={t("filter.open", { column: columnLetters(c) })}
          className={`absolute z-[8] flex h-5 w-5 items-center justify-center rounded border border-line text-xs ${on ? "bg-accent text-accent-ink" : "bg-page text-muted"}`}
          style={{ top: region.top(r) + 2, left: region.left(c) + cols.size(c) - 22 }}
          onMouseDown={(e) => e.stopPropagation()}
          onClick={(e) => props.onFilterMenu(c, { x: e.clientX, y: e.clientY })}
        >
          ▾
        </button>,
      );
    }
    return out;
  };

  const cellAt = (e: { clientX: number; clientY: number }): CellPos | null => {
    const el = scroller.current!;
    const box = el.getBoundingClientRect();
    const vx = e.clientX - box.left - HEADER_WIDTH;
    const vy = e.clientY - box.top - HEADER_HEIGHT;
    if (vx < 0 || vy < 0) return null;
    const x = vx < frozenW ? vx : vx + el.scrollLeft;
    const y = vy < frozenH ? vy : vy + el.scrollTop;
    return { row: rows.indexAt(y), col: cols.indexAt(x) };
  };

  const endDrag = () => {
    const d = drag.current;
    drag.current = null;
    if (!d) return;
    if (d.kind === "resize" && d.now !== undefined) props.onResize(d.axis, d.index, d.now);
    if (d.kind === "chart" && d.now) props.onChartChange(d.now);
    if (d.kind === "fill" && d.now) props.onFill(d.now);
    if (d.kind === "move" && d.now && (d.now.row !== sel.r1 || d.now.col !== sel.c1)) props.onMoveBlock(d.now);
    setSizing(null);
    setChartDraft(null);
    setTarget(null);
  };

  const onMove = (e: { clientX: number; clientY: number; buttons: number }) => {
    const d = drag.current;
    if (!d) return;
    if (e.buttons !== 1) return endDrag();
    if (d.kind === "resize") {
      const delta = (d.axis === "col" ? e.clientX : e.clientY) - d.start;
      d.now = Math.max(MIN_SIZE, Math.round(d.size + delta));
      setSizing({ axis: d.axis, index: d.index, size: d.now });
    } else if (d.kind === "chart") {
      const dx = e.clientX - d.x;
      const dy = e.clientY - d.y;
      const c = d.chart;
      if (d.mode === "size") d.now = { ...c, width: Math.max(160, Math.round(c.width + dx)), height: Math.max(110, Math.round(c.height + dy)) };
      else {
        const x = Math.max(0, cols.offset(c.anchor.col) + c.anchor.dx + dx);
        const y = Math.max(0, rows.offset(c.anchor.row) + c.anchor.dy + dy);
        const col = cols.indexAt(x);
        const row = rows.indexAt(y);
        d.now = { ...c, anchor: { row, col, dx: Math.round(x - cols.offset(col)), dy: Math.round(y - rows.offset(row)) } };
      }
      setChartDraft(d.now);
    } else if (d.kind === "select") {
      const p = cellAt(e);
      if (p && (p.row !== selection.corner.row || p.col !== selection.corner.col)) onSelect({ active: selection.active, corner: p });
    } else {
      const p = cellAt(e);
      if (p) {
        const next = d.kind === "move" ? { row: Math.max(0, sel.r1 + p.row - d.from.row), col: Math.max(0, sel.c1 + p.col - d.from.col) } : p;
        d.now = next;
        if (!target || target.row !== next.row || target.col !== next.col) setTarget(next);
      }
    }
  };

  const charts = partial ? [] : look.charts.map((c) => (chartDraft?.id === c.id ? chartDraft : c));
  const dark = theme !== "light";

  const layer = (key: string, style: CSSProperties, z: number, children: ReactNode) => (
    <div key={key} className="sticky" style={{ ...style, width: 0, height: 0, zIndex: z }}>
      {children}
    </div>
  );

  const top = regions.find((r) => r.key === "top");
  const left = regions.find((r) => r.key === "left");
  const corner = regions.find((r) => r.key === "corner");

  return (
    <div
      ref={scroller}
      role="grid"
      aria-label={t("grid.label", { name: sheet.name })}
      aria-rowcount={bounds.rows}
      aria-colcount={bounds.cols}
      tabIndex={0}
      data-testid="tabrio-grid"
      data-frozen={`${fr},${fc}`}
      className="relative min-h-0 flex-1 overflow-auto bg-panel outline-none"
      onScroll={onScroll}
      onKeyDown={onKeyDown}
      onMouseDown={(e) => {
        if (e.button !== 0) return;
        const p = cellAt(e);
        if (!p) return;
        if (editing?.where === "cell") onCommit(null);
        const onBorder = (e.target as HTMLElement).dataset.moveEdge !== undefined;
        if (onBorder) {
          drag.current = { kind: "move", from: p };
          return;
        }
        drag.current = { kind: "select" };
        select(e.shiftKey ? { active: selection.active, corner: p } : single(p));
      }}
      onMouseMove={onMove}
      onMouseUp={endDrag}
      onMouseLeave={(e) => e.buttons !== 1 && endDrag()}
      onDoubleClick={(e) => {
        const p = cellAt(e);
        if (p && !look.checkboxes[`${p.row},${p.col}`]) onEdit({ pos: p, text: session.cellText(p.row, p.col), where: "cell" });
      }}
    >
      <div className="relative" style={{ width: totalWidth, height: totalHeight, ["--row-height" as string]: `${ROW_HEIGHT}px` }}>
        {layer("col-headers", { top: 0 }, 20, colHeaders)}
        {layer("row-headers", { left: 0 }, 15, rowHeaders)}
        {fc > 0 && layer("frozen-col-headers", { top: 0, left: HEADER_WIDTH }, 21, frozenColHeaders)}
        {fr > 0 && layer("frozen-row-headers", { top: HEADER_HEIGHT, left: 0 }, 16, frozenRowHeaders)}
        {layer("corner-header", { top: 0, left: 0 }, 30, <div className="absolute border-b border-r border-line bg-page" style={{ width: HEADER_WIDTH, height: HEADER_HEIGHT }} />)}
        {top &&
          layer(
            "frozen-rows",
            { top: HEADER_HEIGHT },
            12,
            <>
              <div className="absolute bg-panel" style={{ top: 0, left: HEADER_WIDTH, width: cols.total, height: frozenH }} />
              {drawRegion(top)}
              <div aria-hidden className="pointer-events-none absolute z-[9] h-0.5 bg-accent/60" style={{ top: frozenH - 1, left: HEADER_WIDTH, width: cols.total }} />
              {filterButtons(top)}
            </>,
          )}
        {left &&
          layer(
            "frozen-cols",
            { left: HEADER_WIDTH },
            11,
            <>
              <div className="absolute bg-panel" style={{ top: HEADER_HEIGHT + rows.offset(bodyR[0]), left: 0, width: frozenW, height: rows.offset(bodyR[1] + 1) - rows.offset(bodyR[0]) }} />
              {drawRegion(left)}
              <div aria-hidden className="pointer-events-none absolute z-[9] w-0.5 bg-accent/60" style={{ top: HEADER_HEIGHT + rows.offset(bodyR[0]), left: frozenW - 1, height: rows.offset(bodyR[1] + 1) - rows.offset(bodyR[0]) }} />
              {filterButtons(left)}
            </>,
          )}
        {corner &&
          layer(
            "frozen-corner",
            { top: HEADER_HEIGHT, left: HEADER_WIDTH },
            13,
            <>
              <div className="absolute bg-panel" style={{ top: 0, left: 0, width: frozenW, height: frozenH }} />
              {drawRegion(corner)}
              {filterButtons(corner)}
            </>,
          )}
        {drawRegion(regions[0]!)}
        {filterButtons(regions[0]!)}
        {selection.active.row === sel.r1 && !editing && (
          <div
            data-move-edge=""
            title={t("grid.moveBlock")}
            className="absolute z-[6] h-1.5 cursor-move"
            style={{ top: HEADER_HEIGHT + rows.offset(sel.r1) - 3, left: HEADER_WIDTH + cols.offset(sel.c1), width: cols.offset(sel.c2 + 1) - cols.offset(sel.c1) }}
          />
        )}
        {layer(
          "charts",
          {},
          14,
          charts.map((c) => (
          <div
            key={c.id}
            data-testid="sheet-chart"
            data-chart-type={c.config.type}
            className="group absolute overflow-hidden rounded border border-line shadow-md"
            style={{ top: HEADER_HEIGHT + rows.offset(c.anchor.row) + c.anchor.dy, left: HEADER_WIDTH + cols.offset(c.anchor.col) + c.anchor.dx, width: c.width, height: c.height }}
            onMouseDown={(e) => {
              e.stopPropagation();
              if (e.button !== 0) return;
              drag.current = { kind: "chart", chart: c, mode: "move", x: e.clientX, y: e.clientY };
            }}
            onDoubleClick={(e) => e.stopPropagation()}
          >
            <SheetChart chart={c} table={chartTable(session, c)} dark={dark} />
            <button
              type="button"
              aria-label={t("chart.remove")}
              title={t("chart.remove")}
              className="absolute right-1 top-1 hidden rounded bg-page px-1 text-xs text-muted hover:text-danger group-hover:block"
              onMouseDown={(e) => e.stopPropagation()}
              onClick={() => props.onChartRemove(c.id)}
            >
              ✕
            </button>
            <div
              aria-label={t("chart.resize")}
              className="absolute bottom-0 right-0 h-3 w-3 cursor-nwse-resize bg-accent/60"
              onMouseDown={(e) => {
                e.stopPropagation();
                e.preventDefault();
                drag.current = { kind: "chart", chart: c, mode: "size", x: e.clientX, y: e.clientY };
              }}
            />
          </div>
        )),
        )}
      </div>
    </div>
  );
}

/** What a cell shows: its text, its value (null when none is shown) and its formatting. */
interface CellShows {
  readonly text: string | null;
  readonly value: import("../../../formula").Value;
  readonly meta: ReturnType<WorkbookSession["formatAt"]>;
}

/** Cells kept drawn, past which they are all let go (a long scroll). */
const MAX_KEPT_CELLS = 8192;

/** A map of the look, or null when it holds nothing: an empty one is made anew on each change. */
function someOf<T extends object>(map: T): T | null {
  for (const _ in map) return map;
  return null;
}

/** The look while a header edge is dragged: the one size replaced. */
function withSize(look: SheetLook, s: { axis: "row" | "col"; index: number; size: number }): SheetLook {
  const axis = s.axis === "row" ? look.rows : look.cols;
  const copy = axis.withSize(s.index, s.size);
  return s.axis === "row" ? { ...look, rows: copy } : { ...look, cols: copy };
}

const NO_SPILLS = new Map<string, import("../../../formula").Value>();

const spillCache = new WeakMap<WorkbookSession, { revision: number; sheet: string; values: Map<string, unknown> }>();

/** The values of the cells that spilled arrays cover, computed once per revision of the workbook. */
function spilledValues(session: WorkbookSession, revision: number): Map<string, import("../../../formula").Value> {
  const known = spillCache.get(session);
  if (known && known.revision === revision && known.sheet === session.activeSheetId) return known.values as Map<string, import("../../../formula").Value>;
  const values = new Map<string, import("../../../formula").Value>();
  for (const spill of session.workbook.listSpills(session.activeSheetId))
    for (let i = 0; i < spill.rows; i++)
      for (let j = 0; j < spill.cols; j++) if (i > 0 || j > 0) values.set(addressOf(spill.row + i, spill.col + j), spill.values[i * spill.cols + j] ?? null);
  spillCache.set(session, { revision, sheet: session.activeSheetId, values });
  return values;
}
