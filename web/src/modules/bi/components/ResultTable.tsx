// A result as a table that draws only the rows in view, so 50,000 rows scroll as lightly as
// 20. The header names each column with its SQL type; numbers are aligned right and NULL is
// marked apart from an empty text.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { BiColumn } from "../api";
import { formatValue, isNumericType } from "../model/views";

export const ROW_HEIGHT = 26;
const OVERSCAN = 8;

/** The rows to draw for a scroll position: a window around the visible ones. */
export function visibleRows(scrollTop: number, viewport: number, total: number): { first: number; last: number } {
  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(total, Math.ceil((scrollTop + viewport) / ROW_HEIGHT) + OVERSCAN);
  return { first, last };
}

export function ResultTable({ columns, rows, height, testId = "bi-result" }: { columns: readonly BiColumn[]; rows: readonly (readonly unknown[])[]; height: number; testId?: string }) {
  const { t, i18n } = useTranslation("bi");
  const [scrollTop, setScrollTop] = useState(0);
  const { first, last } = visibleRows(scrollTop, height, rows.length);
  // Fixed widths: each row is its own grid, so only fixed tracks keep the columns aligned.
  const widths = columns.map((c) => (isNumericType(c.data_type) ? 8 : 12));
  const template = widths.map((w) => `${w}rem`).join(" ");
  const width = `max(100%, ${widths.reduce((a, b) => a + b, 0)}rem)`;
  return (
    <div
      role="table"
      aria-rowcount={rows.length + 1}
      aria-colcount={columns.length}
      data-testid={testId}
      className="relative overflow-auto rounded-md border border-line bg-panel text-sm"
      style={{ height }}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
    >
      <div role="rowgroup" className="sticky top-0 z-10" style={{ width }}>
        <div role="row" aria-rowindex={1} className="grid border-b border-line bg-page" style={{ gridTemplateColumns: template }}>
          {columns.map((column, j) => (
            <div role="columnheader" key={j} className={`truncate px-2 py-1 ${isNumericType(column.data_type) ? "text-right" : ""}`} title={`${column.name} (${column.data_type})`}>
              <span className="font-semibold">{column.name}</span> <span className="text-xs text-muted">{column.data_type}</span>
            </div>
          ))}
        </div>
      </div>
      <div role="rowgroup" className="relative" style={{ height: rows.length * ROW_HEIGHT, width }}>
        {rows.slice(first, last).map((row, k) => {
          const index = first + k;
          return (
            <div
              role="row"
              key={index}
              aria-rowindex={index + 2}
              className="absolute left-0 grid w-full border-b border-line/60"
              style={{ top: index * ROW_HEIGHT, height: ROW_HEIGHT, gridTemplateColumns: template }}
            >
              {columns.map((column, j) => {
                const value = row[j];
                return (
                  <div role="cell" key={j} className={`truncate px-2 leading-[26px] ${isNumericType(column.data_type) ? "text-right tabular-nums" : ""}`}>
                    {value === null || value === undefined ? <span className="text-xs text-muted">{t("result.null")}</span> : formatValue(value, i18n.language)}
                  </div>
                );
              })}
            </div>
          );
        })}
      </div>
    </div>
  );
}
