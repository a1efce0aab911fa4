// The table and chart settings: grid size, header and bands, text size, chart kind and
// legend, and turning one into the other with the same cells.
import { useTranslation } from "react-i18next";
import { CHART_KINDS, type ChartElement, type ChartKind, type DeckDocument, type Slide, type TableElement } from "../../model/types";
import { replaceElement } from "../../ops/elements";
import { ChartLinkSection } from "./ChartLinkSection";
import { field, section } from "./controls";
import { chartFromTable, resizeGrid, tableFromChart } from "./dataShapes";

const TABLE_SIZES = [10, 12, 14, 16, 18, 20, 24];
const LABEL_SIZES = [9, 10, 11, 12, 14, 16, 18];

/** Row and column counts picked from lists: typing a number digit by digit would cut the grid on the way. */
function GridSize({ cells, minRows, minCols, onResize }: { cells: readonly (readonly string[])[]; minRows: number; minCols: number; onResize(rows: number, cols: number): void }) {
  const { t } = useTranslation("deckaro");
  const rows = cells.length, cols = cells[0]?.length ?? 1;
  const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
  return (
    <div className="grid grid-cols-2 gap-1">
      <label className="flex flex-col">
        {t("data.rows")}
        <select className={field} value={rows} onChange={(e) => onResize(Number(e.target.value), cols)}>
          {range(minRows, 40).map((n) => <option key={n} value={n}>{n}</option>)}
        </select>
      </label>
      <label className="flex flex-col">
        {t("data.cols")}
        <select className={field} value={cols} onChange={(e) => onResize(rows, Number(e.target.value))}>
          {range(minCols, 12).map((n) => <option key={n} value={n}>{n}</option>)}
        </select>
      </label>
    </div>
  );
}

export function TableSection({ deck, slide, element, onChange }: { deck: DeckDocument; slide: Slide; element: TableElement; onChange(deck: DeckDocument): void }) {
  const { t } = useTranslation("deckaro");
  const put = (next: TableElement | ChartElement) => onChange(replaceElement(deck, slide.id, next));
  return (
    <fieldset className={section}>
      <legend>{t("data.table")}</legend>
      <GridSize
        cells={element.cells}
        minRows={1}
        minCols={1}
        onResize={(rows, cols) => {
          const { colWidths: _reset, ...rest } = element;
          put({ ...rest, cells: resizeGrid(element.cells, rows, cols), h: Math.max(20, (element.h / element.cells.length) * rows) });
        }}
      />
      <label className="flex items-center gap-1"><input type="checkbox" checked={element.header} onChange={(e) => put({ ...element, header: e.target.checked })} />{t("data.header")}</label>
      <label className="flex items-center gap-1"><input type="checkbox" checked={element.banded} onChange={(e) => put({ ...element, banded: e.target.checked })} />{t("data.banded")}</label>
      <label className="flex flex-col">
        {t("data.textSize")}
        <select className={field} value={element.sizePt} onChange={(e) => put({ ...element, sizePt: Number(e.target.value) })}>
          {[...new Set([...TABLE_SIZES, element.sizePt])].sort((a, b) => a - b).map((s) => <option key={s} value={s}>{s} pt</option>)}
        </select>
      </label>
      <button type="button" className={field} onClick={() => put(chartFromTable(element))}>{t("data.toChart")}</button>
    </fieldset>
  );
}

export function ChartSection({ deck, slide, element, onChange, onUpdate, onMessage }: { deck: DeckDocument; slide: Slide; element: ChartElement; onChange(deck: DeckDocument): void; onUpdate(edit: (deck: DeckDocument) => DeckDocument): void; onMessage(text: string): void }) {
  const { t } = useTranslation("deckaro");
  const put = (next: TableElement | ChartElement) => onChange(replaceElement(deck, slide.id, next));
  return (
    <fieldset className={section}>
      <legend>{t("data.chart")}</legend>
      <label className="flex flex-col">
        {t("panel.chartType")}
        <select className={field} value={element.chart} onChange={(e) => put({ ...element, chart: e.target.value as ChartKind })}>
          {CHART_KINDS.map((k) => <option key={k} value={k}>{t(`charts.${k}`)}</option>)}
        </select>
      </label>
      <GridSize cells={element.cells} minRows={2} minCols={2} onResize={(rows, cols) => put({ ...element, cells: resizeGrid(element.cells, rows, cols) })} />
      <label className="flex items-center gap-1"><input type="checkbox" checked={element.legend} onChange={(e) => put({ ...element, legend: e.target.checked })} />{t("panel.legend")}</label>
      <label className="flex flex-col">
        {t("data.labelSize")}
        <select className={field} value={element.sizePt} onChange={(e) => put({ ...element, sizePt: Number(e.target.value) })}>
          {[...new Set([...LABEL_SIZES, element.sizePt])].sort((a, b) => a - b).map((s) => <option key={s} value={s}>{s} pt</option>)}
        </select>
      </label>
      <button type="button" className={field} onClick={() => put(tableFromChart(element))}>{t("data.toTable")}</button>
      <p className="text-xs text-muted">{t("panel.cellsHint")}</p>
      <ChartLinkSection deck={deck} slide={slide} element={element} onChange={onChange} onUpdate={onUpdate} onMessage={onMessage} />
    </fieldset>
  );
}
