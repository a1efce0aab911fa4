// The sheet's what-if scenarios: which cells are inputs and outputs, each scenario's numbers
// and the outputs they give, a scenario made of the present inputs, and applying one to the
// sheet (an undoable edit of the input cells).
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Modal } from "../../../ui/Modal";
import { Button } from "../../../ui/controls";
import { plainAddress } from "../settings/documents";
import { formatValue } from "./cellFormat";
import { type ScenarioDoc, scenarioFromSheet, scenarioOutputs } from "./scenarios";
import { newId } from "./sheetActions";
import type { WorkbookSession } from "./session";
import { parseAddress } from "../../../formula";

const field = "rounded border border-line bg-page px-2 py-1 text-sm";
const addresses = (text: string) => text.split(/[\s,;]+/).map(plainAddress).filter((a): a is string => a !== null);

export function ScenarioDialog({ session, onChange, onClose }: { session: WorkbookSession; onChange(doc: ScenarioDoc): void; onClose(): void }) {
  const { t, i18n } = useTranslation("tabrio");
  const sheetId = session.activeSheetId;
  const doc = session.setting<ScenarioDoc>("scenarios") ?? { inputs: [], outputs: [], scenarios: [] };
  const [inputs, setInputs] = useState(doc.inputs.join(", "));
  const [outputs, setOutputs] = useState(doc.outputs.join(", "));
  const [name, setName] = useState("");
  const results = useMemo(() => scenarioOutputs(session.workbook, sheetId, doc), [session, sheetId, doc, session.revision]);
  const cells = () => ({ ...doc, inputs: addresses(inputs), outputs: addresses(outputs) });
  const apply = (values: Readonly<Record<string, number>>) =>
    session.editCells(
      Object.entries(values).flatMap(([a, v]) => {
        const p = parseAddress(a);
        return p ? [{ row: p.row, col: p.col, text: String(v) }] : [];
      }),
    );
  return (
    <Modal title={t("scenarios.title")} description={t("scenarios.intro")} onDismiss={onClose} wide>
      <label className="flex items-center justify-between gap-3 text-sm">
        {t("scenarios.inputs")}
        <input aria-label={t("scenarios.inputs")} className={field} value={inputs} onChange={(e) => setInputs(e.target.value)} onBlur={() => onChange(cells())} />
      </label>
      <label className="flex items-center justify-between gap-3 text-sm">
        {t("scenarios.outputs")}
        <input aria-label={t("scenarios.outputs")} className={field} value={outputs} onChange={(e) => setOutputs(e.target.value)} onBlur={() => onChange(cells())} />
      </label>
      {doc.scenarios.length > 0 && (
        <table className="text-sm" aria-label={t("scenarios.table")}>
          <thead>
            <tr className="text-left text-muted">
              <th>{t("scenarios.name")}</th>
              {doc.inputs.map((a) => (
                <th key={`i${a}`}>{a}</th>
              ))}
              {doc.outputs.map((a) => (
                <th key={`o${a}`}>→ {a}</th>
              ))}
              <th />
            </tr>
          </thead>
          <tbody>
            {doc.scenarios.map((s) => (
              <tr key={s.id}>
                <td>{s.name || s.id}</td>
                {doc.inputs.map((a) => (
                  <td key={`i${a}`}>{s.values[a] ?? ""}</td>
                ))}
                {(results.get(s.id) ?? []).map((v, k) => (
                  <td key={`o${k}`} className="font-medium">
                    {formatValue(v, null, { decimals: 2 }, i18n.language)}
                  </td>
                ))}
                <td className="flex gap-1">
                  <Button variant="secondary" onClick={() => apply(s.values)}>
                    {t("scenarios.apply")}
                  </Button>
                  <Button variant="ghost" onClick={() => onChange({ ...doc, scenarios: doc.scenarios.filter((x) => x.id !== s.id) })}>
                    {t("dialog.remove")}
                  </Button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <div className="flex items-center gap-2">
        <input aria-label={t("scenarios.newName")} placeholder={t("scenarios.newName")} maxLength={40} className={`${field} flex-1`} value={name} onChange={(e) => setName(e.target.value)} />
        <Button
          disabled={doc.scenarios.length >= 6 || addresses(inputs).length === 0}
          onClick={() => {
            const next = cells();
            onChange({ ...next, scenarios: [...next.scenarios, scenarioFromSheet(session.workbook, sheetId, next.inputs, newId("scenario"), name.trim() || t("scenarios.defaultName", { n: next.scenarios.length + 1 }))] });
            setName("");
          }}
        >
          {t("scenarios.add")}
        </Button>
      </div>
    </Modal>
  );
}
