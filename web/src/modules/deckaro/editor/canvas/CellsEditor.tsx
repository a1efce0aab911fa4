// The cells of a table or chart edited one by one over the element; a chart shows its cells as
// a table, the first row naming the series.
import { useTranslation } from "react-i18next";
import type { ChartElement, DeckTheme, TableElement } from "../../model/types";
import { editedCells } from "../../ops/cells";
import { SlideTable } from "../../render/SlideTable";

export interface CellsEditorProps {
  readonly element: TableElement | ChartElement;
  readonly theme: DeckTheme;
  readonly scale: number;
  /** The new cells, or nothing when they did not change. */
  onDone(cells: string[][] | null): void;
}

/** The largest text of a chart's cell grid: labels may be set large for the drawing. */
const CHART_GRID_MAX_PT = 14;

function gridOf(element: TableElement | ChartElement): TableElement {
  if (element.kind === "table") return element;
  const { id, layerId, x, y, w, h, cells } = element;
  return { id, layerId, kind: "table", x, y, w, h, cells, header: true, banded: false, sizePt: Math.min(element.sizePt, CHART_GRID_MAX_PT) };
}

export function CellsEditor({ element, theme, scale, onDone }: CellsEditorProps) {
  const { t } = useTranslation("deckaro");
  return (
    <div
      role="group"
      data-testid="element-editor"
      aria-label={t("editor.cellsLabel")}
      onPointerDown={(e) => e.stopPropagation()}
      style={{
        position: "absolute", left: element.x, top: element.y, width: element.w, height: element.h, zIndex: 10,
        ...(element.rotation && { transform: `rotate(${element.rotation}deg)` }),
        background: element.kind === "chart" ? theme.colors.background : undefined,
        outline: `${2 / scale}px solid #2563eb`,
      }}
    >
      <SlideTable
        theme={theme}
        element={gridOf(element)}
        cellLabel={(row, col) => t("editor.cellLabel", { row, col })}
        onDone={(typed) => onDone(editedCells(element.cells, typed))}
      />
    </div>
  );
}
