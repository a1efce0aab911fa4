// The virtualised grid of the active sheet: only the rows and columns in view are drawn, so
// a sheet of any size scrolls smoothly. Headers stay in place (sticky), cells are placed
// absolutely at their own position, and the keyboard moves, extends, edits and clears.
import { type KeyboardEvent, type UIEvent, useCallback, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { addressOf, columnLetters, isError, showValue } from "../../../formula";
import { FormulaInput } from "./FormulaInput";
import { type Bounds, type CellPos, type Selection, moveSelection, rectOf, single } from "./selection";
import type { WorkbookSession } from "./session";

export const ROW_HEIGHT = 24;
export const COL_WIDTH = 100;
export const HEADER_WIDTH = 52;
export const HEADER_HEIGHT = 24;
const OVERSCAN = 2;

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
}

interface Viewport {
  top: number;
  left: number;
  width: number;
  height: number;
}

/** The rows or columns in view with a margin, as [first, last]. */
export function visibleSpan(offset: number, size: number, step: number, count: number): [number, number] {
  const first = Math.max(0, Math.floor(offset / step) - OVERSCAN);
  const last = Math.min(count - 1, Math.ceil((offset + size) / step) + OVERSCAN);
  return [first, last];
}

export function Grid({ session, revision, selection, editing, onSelect, onEdit, onCommit, onClear }: GridProps) {
  const { t } = useTranslation("tabrio");
  const scroller = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<Viewport>({ top: 0, left: 0, width: 1200, height: 800 });
  const sheet = session.activeSheet;
  const bounds: Bounds = { rows: sheet.row_count, cols: sheet.col_count };

  const measure = useCallback(() => {
    const el = scroller.current;
    if (el) setView({ top: el.scrollTop, left: el.scrollLeft, width: el.clientWidth, height: el.clientHeight });
  }, []);

  useLayoutEffect(() => {
    measure();
    const el = scroller.current;
    if (!el) return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [measure]);

  /** Scrolls the active cell into view after a keyboard move. */
  const reveal = (p: CellPos) => {
    const el = scroller.current;
    if (!el) return;
    const top = p.row * ROW_HEIGHT;
    const left = p.col * COL_WIDTH;
    if (top < el.scrollTop) el.scrollTop = top;
    else if (top + ROW_HEIGHT > el.scrollTop + el.clientHeight - HEADER_HEIGHT) el.scrollTop = top + ROW_HEIGHT - el.clientHeight + HEADER_HEIGHT;
    if (left < el.scrollLeft) el.scrollLeft = left;
    else if (left + COL_WIDTH > el.scrollLeft + el.clientWidth - HEADER_WIDTH) el.scrollLeft = left + COL_WIDTH - el.clientWidth + HEADER_WIDTH;
  };

  const select = (s: Selection) => onSelect(s);

  // Whatever moved the selection (keys, the name box), its moving corner comes into view.
  useLayoutEffect(() => reveal(selection.corner), [selection.corner.row, selection.corner.col]);

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (editing || e.target !== e.currentTarget) return;
    const arrows: Record<string, [number, number]> = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
    const arrow = arrows[e.key];
    if (arrow) {
      e.preventDefault();
      const [dr, dc] = e.ctrlKey || e.metaKey ? [arrow[0] * bounds.rows, arrow[1] * bounds.cols] : arrow;
      select(moveSelection(selection, dr, dc, e.shiftKey, bounds));
    } else if (e.key === "Tab" || e.key === "Enter") {
      e.preventDefault();
      const sign = e.shiftKey ? -1 : 1;
      select(moveSelection(selection, e.key === "Enter" ? sign : 0, e.key === "Tab" ? sign : 0, false, bounds));
    } else if (e.key === "F2") {
      e.preventDefault();
      const p = selection.active;
      onEdit({ pos: p, text: session.cellText(p.row, p.col), where: "cell" });
    } else if (e.key === "Delete" || e.key === "Backspace") {
      e.preventDefault();
      onClear();
    } else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) {
      e.preventDefault();
      onEdit({ pos: selection.active, text: e.key, where: "cell" });
    }
  };

  const onScroll = (e: UIEvent<HTMLDivElement>) => {
    const el = e.currentTarget;
    setView((v) => (v.top === el.scrollTop && v.left === el.scrollLeft ? v : { ...v, top: el.scrollTop, left: el.scrollLeft }));
  };

  const [r1, r2] = visibleSpan(view.top, view.height, ROW_HEIGHT, bounds.rows);
  const [c1, c2] = visibleSpan(view.left, view.width, COL_WIDTH, bounds.cols);
  const sel = rectOf(selection);
  const totalWidth = HEADER_WIDTH + bounds.cols * COL_WIDTH;
  const totalHeight = HEADER_HEIGHT + bounds.rows * ROW_HEIGHT;
  const spilled = spilledValues(session, revision);

  const cells = [];
  for (let r = r1; r <= r2; r++) {
    for (let c = c1; c <= c2; c++) {
      const address = addressOf(r, c);
      const text = session.workbook.cellText(sheet.id, address);
      const spill = text === null ? spilled.get(address) : undefined;
      if (text === null && spill === undefined) continue;
      const value = text !== null ? session.workbook.value(sheet.id, address) : spill!;
      const shown = showValue(value);
      const numeric = typeof value === "number";
      cells.push(
        <div
          key={address}
          data-cell={address}
          className={`absolute overflow-hidden whitespace-nowrap border-b border-r border-line px-1 text-sm leading-6 ${numeric ? "text-right" : ""} ${isError(value) ? "text-danger" : ""}`}
          style={{ top: HEADER_HEIGHT + r * ROW_HEIGHT, left: HEADER_WIDTH + c * COL_WIDTH, width: COL_WIDTH, height: ROW_HEIGHT }}
        >
          {shown}
        </div>,
      );
    }
  }

  const colHeaders = [];
  for (let c = c1; c <= c2; c++)
    colHeaders.push(
      <div
        key={c}
        className={`absolute top-0 border-b border-r border-line text-center text-xs leading-6 text-muted ${c >= sel.c1 && c <= sel.c2 ? "bg-accent/15 font-semibold" : "bg-page"}`}
        style={{ left: HEADER_WIDTH + c * COL_WIDTH, width: COL_WIDTH, height: HEADER_HEIGHT }}
        onMouseDown={(e) => select({ active: { row: 0, col: e.shiftKey ? selection.active.col : c }, corner: { row: bounds.rows - 1, col: c } })}
      >
        {columnLetters(c)}
      </div>,
    );
  const rowHeaders = [];
  for (let r = r1; r <= r2; r++)
    rowHeaders.push(
      <div
        key={r}
        className={`absolute left-0 border-b border-r border-line text-center text-xs leading-6 text-muted ${r >= sel.r1 && r <= sel.r2 ? "bg-accent/15 font-semibold" : "bg-page"}`}
        style={{ top: r * ROW_HEIGHT, width: HEADER_WIDTH, height: ROW_HEIGHT }}
        onMouseDown={(e) => select({ active: { row: e.shiftKey ? selection.active.row : r, col: 0 }, corner: { row: r, col: bounds.cols - 1 } })}
      >
        {r + 1}
      </div>,
    );

  const cellAt = (e: { clientX: number; clientY: number }): CellPos | null => {
    const el = scroller.current!;
    const box = el.getBoundingClientRect();
    const x = e.clientX - box.left + el.scrollLeft - HEADER_WIDTH;
    const y = e.clientY - box.top + el.scrollTop - HEADER_HEIGHT;
    if (x < 0 || y < 0) return null;
    return { row: Math.min(bounds.rows - 1, Math.floor(y / ROW_HEIGHT)), col: Math.min(bounds.cols - 1, Math.floor(x / COL_WIDTH)) };
  };

  const dragging = useRef(false);

  return (
    <div
      ref={scroller}
      role="grid"
      aria-label={t("grid.label", { name: sheet.name })}
      aria-rowcount={bounds.rows}
      aria-colcount={bounds.cols}
      tabIndex={0}
      data-testid="tabrio-grid"
      className="relative min-h-0 flex-1 overflow-auto bg-panel outline-none"
      onScroll={onScroll}
      onKeyDown={onKeyDown}
      onMouseDown={(e) => {
        const p = cellAt(e);
        if (!p) return;
        if (editing?.where === "cell") onCommit(null);
        dragging.current = true;
        select(e.shiftKey ? { active: selection.active, corner: p } : single(p));
      }}
      onMouseMove={(e) => {
        if (!dragging.current || e.buttons !== 1) return;
        const p = cellAt(e);
        if (p && (p.row !== selection.corner.row || p.col !== selection.corner.col)) onSelect({ active: selection.active, corner: p });
      }}
      onMouseUp={() => (dragging.current = false)}
      onDoubleClick={(e) => {
        const p = cellAt(e);
        if (p) onEdit({ pos: p, text: session.cellText(p.row, p.col), where: "cell" });
      }}
    >
      <div
        className="relative"
        style={{
          width: totalWidth,
          height: totalHeight,
          backgroundImage: "linear-gradient(to right, var(--color-line) 1px, transparent 1px), linear-gradient(to bottom, var(--color-line) 1px, transparent 1px)",
          backgroundSize: `${COL_WIDTH}px ${ROW_HEIGHT}px`,
          backgroundPosition: `${HEADER_WIDTH - 1}px ${HEADER_HEIGHT - 1}px`,
        }}
      >
        <div className="sticky top-0 z-20" style={{ width: totalWidth, height: HEADER_HEIGHT }}>
          <div className="sticky left-0 z-30 border-b border-r border-line bg-page" style={{ width: HEADER_WIDTH, height: HEADER_HEIGHT }} />
          {colHeaders}
        </div>
        <div className="sticky left-0 z-10" style={{ width: HEADER_WIDTH, height: bounds.rows * ROW_HEIGHT }}>
          {rowHeaders}
        </div>
        {cells}
        <div
          aria-hidden
          className="pointer-events-none absolute z-[5] border-2 border-accent bg-accent/10"
          style={{
            top: HEADER_HEIGHT + sel.r1 * ROW_HEIGHT,
            left: HEADER_WIDTH + sel.c1 * COL_WIDTH,
            width: (sel.c2 - sel.c1 + 1) * COL_WIDTH,
            height: (sel.r2 - sel.r1 + 1) * ROW_HEIGHT,
          }}
        />
        {editing?.where === "cell" && (
          <div
            className="absolute z-[25] border-2 border-accent bg-panel"
            style={{ top: HEADER_HEIGHT + editing.pos.row * ROW_HEIGHT, left: HEADER_WIDTH + editing.pos.col * COL_WIDTH, minWidth: COL_WIDTH * 2, height: ROW_HEIGHT }}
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
                if (key === "Escape") onEdit(null);
                else onCommit(key === "Enter" ? { dr: shift ? -1 : 1, dc: 0 } : { dr: 0, dc: shift ? -1 : 1 });
                scroller.current?.focus();
              }}
            />
          </div>
        )}
      </div>
    </div>
  );
}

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
