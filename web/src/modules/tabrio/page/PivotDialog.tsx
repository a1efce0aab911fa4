// The sheet's pivot table: made from the selected range (its first line names the fields),
// then shaped by choosing the row, column and value fields and the calculation; the table is
// computed from the source cells each time it is shown.
import { useTranslation } from "react-i18next";
import { type Value, columnLetters, parseAddress } from "../../../formula";
import { Modal } from "../../../ui/Modal";
import { Button } from "../../../ui/controls";
import type { Rect } from "../settings/documents";
import { formatValue } from "./cellFormat";
import { AGGREGATES, type Aggregate, type PivotLayout, pivotTable, pivotValues } from "./pivot";
import type { WorkbookSession } from "./session";
import { valueReader } from "./sheetLook";

export interface PivotDoc {
  readonly version: 1;
  readonly sourceSheetId: string | null;
  readonly range: string | null;
  readonly layout: PivotLayout & Record<string, unknown>;
}

const field = "h-7 rounded border border-line bg-page px-1 text-sm";

function sourceTable(session: WorkbookSession, doc: PivotDoc): Value[][] {
  const sheetId = doc.sourceSheetId ?? session.activeSheetId;
  if (!session.sheets.some((s) => s.id === sheetId) || !doc.range) return [];
  const [from, to] = doc.range.replace(/\$/g, "").split(":").map((a) => parseAddress(a));
  if (!from || !to) return [];
  const read = valueReader(session, sheetId);
  const out: Value[][] = [];
  for (let r = from.row; r <= Math.min(to.row, from.row + 100_000); r++) {
    const line: Value[] = [];
    for (let c = from.col; c <= to.col; c++) line.push(read(r, c));
    out.push(line);
  }
  return out;
}

export function PivotDialog({ session, selection, onChange, onClose }: { session: WorkbookSession; selection: Rect; onChange(doc: PivotDoc | null): void; onClose(): void }) {
  const { t, i18n } = useTranslation("tabrio");
  const doc = session.setting<PivotDoc>("pivot");
  const range = `${columnLetters(selection.c1)}${selection.r1 + 1}:${columnLetters(selection.c2)}${selection.r2 + 1}`;
  if (!doc) {
    const names: string[] = [];
    for (let c = selection.c1; c <= selection.c2; c++) names.push(session.cellText(selection.r1, c));
    return (
      <Modal title={t("pivot.title")} description={t("pivot.intro", { range })} onDismiss={onClose}>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            {t("dialog.cancel")}
          </Button>
          <Button
            disabled={selection.r2 === selection.r1 || names.filter((n) => n !== "").length < 2}
            onClick={() =>
              onChange({
                version: 1,
                sourceSheetId: session.activeSheetId,
                range,
                layout: { rows: [names[0]], cols: [], values: [{ field: names[names.length - 1], agg: "sum" }], filters: [], excluded: {}, sort: {}, grandTotalRow: true, grandTotalCol: true, subtotals: true, calcs: [] },
              })
            }
          >
            {t("pivot.create")}
          </Button>
        </div>
      </Modal>
    );
  }
  const table = sourceTable(session, doc);
  const names = (table[0] ?? []).map((v) => (v === null ? "" : String(v))).filter((n) => n !== "");
  const result = pivotTable(table, doc.layout);
  const value = pivotValues(doc.layout.values)[0];
  const set = (layout: Partial<PivotLayout>) => onChange({ ...doc, layout: { ...doc.layout, ...layout } });
  const shown = (n: number | undefined) => (n === undefined ? "" : formatValue(n, null, { decimals: result.value?.agg === "count" ? 0 : 2 }, i18n.language));
  const pick = (label: string, current: string, options: readonly string[], apply: (v: string) => void, none?: string) => (
    <label className="flex items-center gap-2 text-sm">
      {label}
      <select aria-label={label} className={field} value={current} onChange={(e) => apply(e.target.value)}>
        {none !== undefined && <option value="">{none}</option>}
        {options.map((o) => (
          <option key={o} value={o}>
            {AGGREGATES.includes(o as Aggregate) ? t(`pivot.aggs.${o}`) : o}
          </option>
        ))}
      </select>
    </label>
  );
  return (
    <Modal title={t("pivot.title")} description={t("pivot.source", { range: doc.range ?? "" })} onDismiss={onClose} wide>
      <div className="flex flex-wrap gap-3">
        {pick(t("pivot.rows"), String(doc.layout.rows[0] ?? ""), names, (v) => set({ rows: [v] }))}
        {pick(t("pivot.cols"), String(doc.layout.cols[0] ?? ""), names, (v) => set({ cols: v ? [v] : [] }), t("pivot.none"))}
        {pick(t("pivot.values"), value?.field ?? "", names, (v) => set({ values: [{ field: v, agg: value?.agg ?? "sum" }] }))}
        {pick(t("pivot.agg"), value?.agg ?? "sum", AGGREGATES, (v) => set({ values: [{ field: value?.field ?? names[0] ?? "", agg: v as Aggregate }] }))}
      </div>
      <div className="max-h-96 overflow-auto">
        <table aria-label={t("pivot.table")} className="w-full text-sm">
          <thead>
            <tr className="border-b border-line text-left">
              <th />
              {result.colKeys.map((c) => (
                <th key={c} className="px-2 text-right">
                  {c}
                </th>
              ))}
              {doc.layout.grandTotalCol && result.colKeys.length > 1 && <th className="px-2 text-right">{t("pivot.total")}</th>}
            </tr>
          </thead>
          <tbody>
            {result.rowKeys.map((r) => (
              <tr key={r} className="border-b border-line/50">
                <th className="pr-2 text-left font-medium">{r || t("pivot.blank")}</th>
                {result.colKeys.map((c) => (
                  <td key={c} className="px-2 text-right">
                    {shown(result.cells.get(`${r}\u0000${c}`))}
                  </td>
                ))}
                {doc.layout.grandTotalCol && result.colKeys.length > 1 && <td className="px-2 text-right font-semibold">{shown(result.cells.get(`${r}\u0000`))}</td>}
              </tr>
            ))}
            {doc.layout.grandTotalRow && (
              <tr className="font-semibold">
                <th className="pr-2 text-left">{t("pivot.total")}</th>
                {result.colKeys.map((c) => (
                  <td key={c} className="px-2 text-right">
                    {shown(result.cells.get(`\u0000${c}`))}
                  </td>
                ))}
                {doc.layout.grandTotalCol && result.colKeys.length > 1 && <td className="px-2 text-right">{shown(result.cells.get("\u0000"))}</td>}
              </tr>
            )}
          </tbody>
        </table>
      </div>
      <div className="flex justify-between">
        <Button variant="secondary" onClick={() => onChange(null)}>
          {t("pivot.remove")}
        </Button>
        <Button onClick={onClose}>{t("pivot.close")}</Button>
      </div>
    </Modal>
  );
}
