// "Données du tableur": a chart linked to a spreadsheet sheet, read again only on request.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { getSpreadsheet, listSpreadsheets, type Sheet, type Spreadsheet } from "../../../tabrio";
import { linkedCharts, refreshLinkedChart, type LinkRefresh } from "../../model/chartLink";
import { loadSheetTable } from "../../model/sheetTable";
import type { ChartElement, DeckDocument, Slide } from "../../model/types";
import { replaceElement, updateElement } from "../../ops/elements";
import { field } from "./controls";

export interface ChartLinkSectionProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly element: ChartElement;
  onChange(deck: DeckDocument): void;
  /** Reads take a while: their result lands on the deck as it is by then. */
  onUpdate(edit: (deck: DeckDocument) => DeckDocument): void;
  onMessage(text: string): void;
}

/** Only the data and the link change: the chart may have moved while its sheet was read. */
const withData = (deck: DeckDocument, slideId: string, chart: ChartElement) => updateElement(deck, slideId, chart.id, { cells: chart.cells, link: chart.link });

const detailOf = (error: unknown) => (error instanceof Error ? error.message : typeof error === "object" && error && "message" in error ? String((error as { message: unknown }).message) : String(error));

export function ChartLinkSection({ deck, slide, element, onChange, onUpdate, onMessage }: ChartLinkSectionProps) {
  const { t } = useTranslation("deckaro");
  const [picking, setPicking] = useState<{ books: Spreadsheet[]; bookId: string; sheets: Sheet[]; sheetId: string } | null>(null);
  const [busy, setBusy] = useState(false);
  const linkedOnSlides = linkedCharts(deck).filter((c) => c.slideId !== undefined);

  const report = (result: LinkRefresh) => {
    if (result.ok) onMessage(result.droppedRows || result.droppedCols ? t("link.refreshedCut", { rows: result.droppedRows, cols: result.droppedCols }) : t("link.refreshed"));
    else if (result.reason === "error") onMessage(t("link.readFailed", { detail: result.detail }));
    else onMessage(t("link.empty"));
  };
  const refresh = async (chart: ChartElement) => {
    const slideId = slide.id;
    setBusy(true);
    const result = await refreshLinkedChart(chart, loadSheetTable);
    setBusy(false);
    if (result.ok) onUpdate((d) => withData(d, slideId, result.chart));
    report(result);
  };
  const refreshAll = async () => {
    setBusy(true);
    const refreshed: { slideId: string; chart: ChartElement }[] = [];
    let failed = 0;
    for (const { slideId, chart } of linkedOnSlides) {
      const result = await refreshLinkedChart(chart, loadSheetTable);
      if (result.ok && slideId) refreshed.push({ slideId, chart: result.chart });
      else failed++;
    }
    setBusy(false);
    const done = refreshed.length;
    if (done > 0) onUpdate((d) => refreshed.reduce((acc, r) => withData(acc, r.slideId, r.chart), d));
    onMessage(t("link.refreshedAll", { done, failed }));
  };
  const choose = async (bookId: string, books: Spreadsheet[]) => {
    try {
      const book = await getSpreadsheet(bookId);
      const sheets = book?.sheets ?? [];
      setPicking({ books, bookId, sheets, sheetId: sheets[0]?.id ?? "" });
    } catch (error) {
      onMessage(t("link.readFailed", { detail: detailOf(error) }));
    }
  };
  const startPicking = async () => {
    try {
      const books = await listSpreadsheets();
      if (books.length === 0) return setPicking({ books, bookId: "", sheets: [], sheetId: "" });
      await choose(books[0].id, books);
    } catch (error) {
      onMessage(t("link.readFailed", { detail: detailOf(error) }));
    }
  };
  const link = () => {
    if (!picking) return;
    const book = picking.books.find((b) => b.id === picking.bookId);
    const sheet = picking.sheets.find((s) => s.id === picking.sheetId);
    if (!book || !sheet) return;
    setPicking(null);
    void refresh({ ...element, link: { spreadsheetId: book.id, sheetId: sheet.id, label: `${book.name} › ${sheet.name}`.slice(0, 200) } });
  };

  return (
    <div className="flex flex-col gap-1" data-testid="chart-link">
      <p className="font-medium">{t("link.title")}</p>
      {element.link ? (
        <>
          <p className="text-xs">{element.link.label}</p>
          <div className="flex gap-1">
            <button type="button" className={field} disabled={busy} onClick={() => void refresh(element)}>{t("link.refresh")}</button>
            <button type="button" className={field} onClick={() => { const { link: _gone, ...rest } = element; onChange(replaceElement(deck, slide.id, rest)); }}>{t("link.unlink")}</button>
          </div>
        </>
      ) : picking ? (
        <>
          {picking.books.length === 0 && <p className="text-xs text-muted">{t("link.noWorkbook")}</p>}
          <select aria-label={t("link.workbook")} className={field} value={picking.bookId} onChange={(e) => void choose(e.target.value, picking.books)}>
            {picking.books.map((b) => <option key={b.id} value={b.id}>{b.name}</option>)}
          </select>
          <select aria-label={t("link.sheet")} className={field} value={picking.sheetId} onChange={(e) => setPicking({ ...picking, sheetId: e.target.value })}>
            {picking.sheets.map((s) => <option key={s.id} value={s.id}>{s.name}</option>)}
          </select>
          <div className="flex gap-1">
            <button type="button" className={field} disabled={!picking.sheetId} onClick={link}>{t("link.link")}</button>
            <button type="button" className={field} onClick={() => setPicking(null)}>{t("list.cancel")}</button>
          </div>
        </>
      ) : (
        <button type="button" className={field} onClick={() => void startPicking()}>{t("link.start")}</button>
      )}
      {linkedOnSlides.length > 0 && (
        <button type="button" className={field} disabled={busy} onClick={() => void refreshAll()}>{t("link.refreshAll", { count: linkedOnSlides.length })}</button>
      )}
      <p className="text-xs text-muted">{t("link.hint")}</p>
    </div>
  );
}
