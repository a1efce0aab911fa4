// A table element drawn in its box; with `onDone` its cells are edited one by one in place.
import { useEffect, useRef, type CSSProperties, type KeyboardEvent } from "react";
import { fontByKey } from "../model/themes";
import type { DeckTheme, TableElement } from "../model/types";
import { cellStep, type CellStep } from "../ops/cells";
import { contrastText } from "./textStyle";

export interface SlideTableProps {
  readonly theme: DeckTheme;
  readonly element: TableElement;
  /** Makes the cells editable; called with the text of every cell, row by row, when the table closes. */
  readonly onDone?: (cells: string[][]) => void;
  /** Names a cell for assistive technology in editable mode (row and column from 1). */
  readonly cellLabel?: (row: number, col: number) => string;
}

/** A "#rrggbb" colour at an opacity, for the grid lines and bands that must let the slide show through. */
function translucent(hex: string, opacity: number): string {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex);
  if (!m) return hex;
  return `rgba(${parseInt(m[1], 16)}, ${parseInt(m[2], 16)}, ${parseInt(m[3], 16)}, ${opacity})`;
}

/** A text area as tall as its text, so a cell with line breaks shows them all. */
function fitHeight(area: HTMLTextAreaElement | null) {
  if (!area) return;
  area.style.height = "auto";
  area.style.height = `${area.scrollHeight}px`;
}

export function SlideTable({ theme, element, onDone, cellLabel }: SlideTableProps) {
  const total = element.colWidths?.reduce((a, b) => a + b, 0);
  const rows = element.cells.length, cols = element.cells[0]?.length ?? 1;
  const grid = useRef<HTMLTableElement>(null);
  const areas = () => [...(grid.current?.querySelectorAll("textarea") ?? [])];
  const closed = useRef(false);
  const close = () => {
    if (closed.current || !onDone) return;
    closed.current = true;
    const texts = areas().map((a) => a.value);
    onDone(Array.from({ length: rows }, (_, r) => texts.slice(r * cols, (r + 1) * cols)));
  };
  // The first cell takes the focus, its text selected as on any move, once the press that opened
  // the table has run its course.
  const editable = onDone !== undefined;
  useEffect(() => {
    if (!editable) return;
    const timer = setTimeout(() => {
      const first = grid.current?.querySelector("textarea");
      first?.focus();
      first?.select();
    }, 0);
    return () => clearTimeout(timer);
  }, [editable]);

  const keyDown = (e: KeyboardEvent<HTMLTextAreaElement>, row: number, col: number) => {
    // The slide's own keys (delete, arrows, shortcuts) stay out of the cells.
    e.stopPropagation();
    if (e.key === "Escape") {
      e.preventDefault();
      close();
      return;
    }
    const step: CellStep | undefined = e.key === "Tab" ? (e.shiftKey ? "previous" : "next") : e.key === "Enter" && !e.shiftKey ? "below" : undefined;
    if (!step || e.nativeEvent.isComposing) return;
    e.preventDefault();
    const to = cellStep(rows, cols, { row, col }, step);
    const area = to && areas()[to.row * cols + to.col];
    if (area) {
      area.focus();
      area.select();
    }
  };

  const cellStyle: CSSProperties = { border: `1px solid ${translucent(theme.colors.muted, 0.55)}`, padding: "0.3em 0.6em", textAlign: "left", verticalAlign: "middle", whiteSpace: "pre-wrap", overflowWrap: "anywhere", overflow: "hidden" };
  const areaStyle: CSSProperties = { display: "block", width: "100%", minHeight: "1.2em", margin: 0, padding: 0, border: "none", resize: "none", background: "transparent", font: "inherit", color: "inherit", lineHeight: "inherit", overflow: "hidden" };
  return (
    <table
      ref={grid}
      style={{ width: "100%", height: "100%", tableLayout: "fixed", borderCollapse: "collapse", fontFamily: fontByKey(theme.fonts.body)?.value ?? "inherit", fontSize: `${element.sizePt}pt`, lineHeight: 1.2, color: theme.colors.text }}
      onBlur={onDone && ((e) => {
        // Moving between cells keeps the table open; leaving it closes it.
        if (!e.currentTarget.contains(e.relatedTarget as Node | null)) close();
      })}
    >
      {element.colWidths && element.colWidths.length === cols && total ? (
        <colgroup>
          {element.colWidths.map((w, i) => (
            <col key={i} style={{ width: `${(w / total) * 100}%` }} />
          ))}
        </colgroup>
      ) : null}
      <tbody>
        {element.cells.map((row, r) => {
          const head = element.header && r === 0;
          const band = element.banded && !head && (r - (element.header ? 1 : 0)) % 2 === 1;
          return (
            <tr key={r} style={{ height: `${100 / rows}%`, background: head ? theme.colors.accent : band ? translucent(theme.colors.muted, 0.12) : undefined, color: head ? contrastText(theme.colors.accent) : undefined, fontWeight: head ? 600 : 400 }}>
              {row.map((cell, c) => (
                <td key={c} style={cellStyle}>
                  {onDone ? (
                    <textarea
                      ref={fitHeight}
                      defaultValue={cell}
                      rows={1}
                      aria-label={cellLabel?.(r + 1, c + 1)}
                      style={areaStyle}
                      onInput={(e) => fitHeight(e.currentTarget)}
                      onKeyDown={(e) => keyDown(e, r, c)}
                    />
                  ) : (
                    cell
                  )}
                </td>
              ))}
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
