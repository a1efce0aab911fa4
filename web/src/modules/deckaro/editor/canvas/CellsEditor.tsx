// The cells of a table or chart edited over the element: one row a line, tab between cells.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ChartElement, TableElement } from "../../model/types";
import { cellsToText, textToCells } from "../cells";

export interface CellsEditorProps {
  readonly element: TableElement | ChartElement;
  readonly scale: number;
  /** The new cells, or nothing when they did not change. */
  onDone(cells: string[][] | null): void;
}

export function CellsEditor({ element, scale, onDone }: CellsEditorProps) {
  const { t } = useTranslation("deckaro");
  const initial = cellsToText(element.cells);
  const [text, setText] = useState(initial);
  const field = useRef<HTMLTextAreaElement>(null);
  // Focused once the press that opened it has run its course: that press would move the focus away.
  useEffect(() => {
    const timer = setTimeout(() => field.current?.focus(), 0);
    return () => clearTimeout(timer);
  }, []);
  const finish = () => {
    const cells = textToCells(text);
    onDone(JSON.stringify(cells) === JSON.stringify(element.cells) ? null : cells);
  };
  return (
    <textarea
      ref={field}
      data-testid="element-editor"
      aria-label={t("editor.cellsLabel")}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={finish}
      onKeyDown={(e) => {
        const area = e.target as HTMLTextAreaElement;
        if (e.key === "Escape") area.blur();
        // In cells, Tab separates two cells of a row rather than leaving the editor.
        if (e.key === "Tab") {
          e.preventDefault();
          area.setRangeText("\t", area.selectionStart, area.selectionEnd, "end");
          setText(area.value);
        }
        e.stopPropagation();
      }}
      onPointerDown={(e) => e.stopPropagation()}
      style={{ position: "absolute", left: element.x, top: element.y, width: Math.max(element.w, 120), height: Math.max(element.h, 160), fontSize: 14 / scale, zIndex: 10, background: "white", color: "#111827", border: "2px solid #2563eb", padding: 4 / scale, resize: "none" }}
    />
  );
}
