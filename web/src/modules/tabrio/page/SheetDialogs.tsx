// The dialogs of the sheet's commands: a cell's comment, a conditional format, a validation
// rule, a chart from a range, a column's filter, and the page's confirmations.
import { type ReactNode, useState } from "react";
import { useTranslation } from "react-i18next";
import { Modal } from "../../../ui/Modal";
import { Button } from "../../../ui/controls";
import { type ChartType, type CondOp, type CondRule, FILTER_OPS, type FilterColumn, type FilterOp, type Rect, type ValidationRule } from "../settings/documents";

const field = "rounded border border-line bg-page px-2 py-1 text-sm";

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex items-center justify-between gap-3 text-sm">
      <span>{label}</span>
      {children}
    </label>
  );
}

function Actions({ onCancel, onOk, ok, disabled }: { onCancel(): void; onOk(): void; ok: string; disabled?: boolean }) {
  const { t } = useTranslation("tabrio");
  return (
    <div className="flex justify-end gap-2">
      <Button variant="secondary" onClick={onCancel}>
        {t("dialog.cancel")}
      </Button>
      <Button disabled={disabled} onClick={onOk}>
        {ok}
      </Button>
    </div>
  );
}

export function CommentDialog({ address, initial, onDone, onClose }: { address: string; initial: string; onDone(text: string): void; onClose(): void }) {
  const { t } = useTranslation("tabrio");
  const [text, setText] = useState(initial);
  return (
    <Modal title={t("comment.title", { address })} onDismiss={onClose}>
      <textarea aria-label={t("comment.label")} autoFocus rows={4} className={field} value={text} onChange={(e) => setText(e.target.value)} />
      <Actions onCancel={onClose} onOk={() => onDone(text)} ok={t("dialog.save")} />
    </Modal>
  );
}

const hex = (v: string) => v.replace("#", "").toUpperCase();
const COND_OPS: CondOp[] = ["gt", "gte", "lt", "lte", "eq", "neq", "between", "contains", "color_scale", "data_bar"];

export function CondFormatDialog({ range, rules, onAdd, onRemove, onClose }: { range: Rect; rules: readonly CondRule[]; onAdd(rule: Omit<CondRule, "id" | "range">): void; onRemove(id: string): void; onClose(): void }) {
  const { t } = useTranslation("tabrio");
  const [op, setOp] = useState<CondOp>("gt");
  const [threshold, setThreshold] = useState("");
  const [threshold2, setThreshold2] = useState("");
  const [bg, setBg] = useState("#FFE699");
  const [fg, setFg] = useState("#7F6000");
  const [low, setLow] = useState("#F8696B");
  const [high, setHigh] = useState("#63BE7B");
  const [bar, setBar] = useState("#638EC6");
  const over = rules.filter((r) => r.range.r1 <= range.r2 && range.r1 <= r.range.r2 && r.range.c1 <= range.c2 && range.c1 <= r.range.c2);
  const number = (v: string) => (v.trim() !== "" && Number.isFinite(Number(v.replace(",", "."))) ? Number(v.replace(",", ".")) : v);
  const add = () => {
    if (op === "color_scale") onAdd({ op, scaleMin: hex(low), scaleMax: hex(high) });
    else if (op === "data_bar") onAdd({ op, barColor: hex(bar) });
    else {
      const second = Number(threshold2.replace(",", "."));
      onAdd({ op, threshold: number(threshold), ...(op === "between" && Number.isFinite(second) ? { threshold2: second } : {}), bgColor: hex(bg), fgColor: hex(fg) });
    }
  };
  return (
    <Modal title={t("cond.title")} onDismiss={onClose}>
      <Row label={t("cond.rule")}>
        <select aria-label={t("cond.rule")} className={field} value={op} onChange={(e) => setOp(e.target.value as CondOp)}>
          {COND_OPS.map((o) => (
            <option key={o} value={o}>
              {t(`cond.ops.${o}`)}
            </option>
          ))}
        </select>
      </Row>
      {op === "color_scale" ? (
        <>
          <Row label={t("cond.low")}>
            <input type="color" aria-label={t("cond.low")} value={low} onChange={(e) => setLow(e.target.value)} />
          </Row>
          <Row label={t("cond.high")}>
            <input type="color" aria-label={t("cond.high")} value={high} onChange={(e) => setHigh(e.target.value)} />
          </Row>
        </>
      ) : op === "data_bar" ? (
        <Row label={t("cond.bar")}>
          <input type="color" aria-label={t("cond.bar")} value={bar} onChange={(e) => setBar(e.target.value)} />
        </Row>
      ) : (
        <>
          <Row label={t("cond.value")}>
            <input aria-label={t("cond.value")} className={field} value={threshold} onChange={(e) => setThreshold(e.target.value)} />
          </Row>
          {op === "between" && (
            <Row label={t("cond.value2")}>
              <input aria-label={t("cond.value2")} className={field} value={threshold2} onChange={(e) => setThreshold2(e.target.value)} />
            </Row>
          )}
          <Row label={t("cond.fill")}>
            <input type="color" aria-label={t("cond.fill")} value={bg} onChange={(e) => setBg(e.target.value)} />
          </Row>
          <Row label={t("cond.text")}>
            <input type="color" aria-label={t("cond.text")} value={fg} onChange={(e) => setFg(e.target.value)} />
          </Row>
        </>
      )}
      {over.length > 0 && (
        <ul className="flex flex-col gap-1 text-sm" aria-label={t("cond.existing")}>
          {over.map((r) => (
            <li key={r.id} className="flex items-center justify-between gap-2">
              <span>
                {t(`cond.ops.${r.op}`)} {r.threshold ?? ""}
              </span>
              <Button variant="secondary" onClick={() => onRemove(r.id)}>
                {t("dialog.remove")}
              </Button>
            </li>
          ))}
        </ul>
      )}
      <Actions onCancel={onClose} onOk={add} ok={t("dialog.add")} disabled={op !== "color_scale" && op !== "data_bar" && threshold.trim() === ""} />
    </Modal>
  );
}

export function ValidationDialog({ rules, range, onAdd, onRemove, onClose }: { rules: readonly ValidationRule[]; range: Rect; onAdd(rule: Omit<ValidationRule, "id" | "range">): void; onRemove(id: string): void; onClose(): void }) {
  const { t } = useTranslation("tabrio");
  const [type, setType] = useState<ValidationRule["type"]>("list");
  const [mode, setMode] = useState<ValidationRule["mode"]>("reject");
  const [values, setValues] = useState("");
  const [min, setMin] = useState("");
  const [max, setMax] = useState("");
  const bound = (v: string) => (v.trim() === "" || !Number.isFinite(Number(v.replace(",", "."))) ? undefined : Number(v.replace(",", ".")));
  const over = rules.filter((r) => r.range.r1 <= range.r2 && range.r1 <= r.range.r2 && r.range.c1 <= range.c2 && range.c1 <= r.range.c2);
  const list = values.split(/[;\n]/).map((v) => v.trim()).filter((v) => v !== "");
  return (
    <Modal title={t("validation.title")} onDismiss={onClose}>
      <Row label={t("validation.type")}>
        <select aria-label={t("validation.type")} className={field} value={type} onChange={(e) => setType(e.target.value as ValidationRule["type"])}>
          {(["list", "number", "date", "textLength"] as const).map((v) => (
            <option key={v} value={v}>
              {t(`validation.types.${v}`)}
            </option>
          ))}
        </select>
      </Row>
      {type === "list" ? (
        <Row label={t("validation.values")}>
          <input aria-label={t("validation.values")} placeholder={t("validation.valuesHint")} className={field} value={values} onChange={(e) => setValues(e.target.value)} />
        </Row>
      ) : (
        <>
          <Row label={t("validation.min")}>
            <input aria-label={t("validation.min")} className={field} value={min} onChange={(e) => setMin(e.target.value)} />
          </Row>
          <Row label={t("validation.max")}>
            <input aria-label={t("validation.max")} className={field} value={max} onChange={(e) => setMax(e.target.value)} />
          </Row>
        </>
      )}
      <Row label={t("validation.mode")}>
        <select aria-label={t("validation.mode")} className={field} value={mode} onChange={(e) => setMode(e.target.value as ValidationRule["mode"])}>
          <option value="reject">{t("validation.reject")}</option>
          <option value="warn">{t("validation.warn")}</option>
        </select>
      </Row>
      {over.length > 0 && (
        <ul className="flex flex-col gap-1 text-sm" aria-label={t("validation.existing")}>
          {over.map((r) => (
            <li key={r.id} className="flex items-center justify-between gap-2">
              <span>{t(`validation.types.${r.type}`)}</span>
              <Button variant="secondary" onClick={() => onRemove(r.id)}>
                {t("dialog.remove")}
              </Button>
            </li>
          ))}
        </ul>
      )}
      <Actions
        onCancel={onClose}
        ok={t("dialog.add")}
        disabled={type === "list" && list.length === 0}
        onOk={() => onAdd(type === "list" ? { type, mode, values: list } : { type, mode, ...(bound(min) !== undefined ? { min: bound(min) } : {}), ...(bound(max) !== undefined ? { max: bound(max) } : {}) })}
      />
    </Modal>
  );
}

export function ChartDialog({ onAdd, onClose }: { onAdd(type: ChartType, title: string): void; onClose(): void }) {
  const { t } = useTranslation("tabrio");
  const [type, setType] = useState<ChartType>("bar");
  const [title, setTitle] = useState("");
  return (
    <Modal title={t("chart.title")} description={t("chart.intro")} onDismiss={onClose}>
      <Row label={t("chart.type")}>
        <select aria-label={t("chart.type")} className={field} value={type} onChange={(e) => setType(e.target.value as ChartType)}>
          {(["bar", "line", "area", "pie", "donut", "scatter"] as const).map((v) => (
            <option key={v} value={v}>
              {t(`chart.types.${v}`)}
            </option>
          ))}
        </select>
      </Row>
      <Row label={t("chart.name")}>
        <input aria-label={t("chart.name")} className={field} value={title} onChange={(e) => setTitle(e.target.value)} />
      </Row>
      <Actions onCancel={onClose} onOk={() => onAdd(type, title)} ok={t("chart.insert")} />
    </Modal>
  );
}

export function FilterMenu({ column, current, values, onApply, onClose }: { column: string; current: FilterColumn | undefined; values: readonly string[]; onApply(next: FilterColumn | null): void; onClose(): void }) {
  const { t } = useTranslation("tabrio");
  const [op, setOp] = useState<FilterOp | "">(current?.condition?.op ?? "");
  const [value, setValue] = useState(current?.condition?.value ?? "");
  const [value2, setValue2] = useState(current?.condition?.value2 ?? "");
  const [excluded, setExcluded] = useState<Set<string>>(new Set(current?.excluded ?? []));
  const apply = () => {
    const next: FilterColumn = {
      ...(excluded.size > 0 ? { excluded: [...excluded] } : {}),
      ...(op ? { condition: { op, ...(value ? { value } : {}), ...(op === "between" && value2 ? { value2 } : {}) } } : {}),
    };
    onApply(Object.keys(next).length === 0 ? null : next);
  };
  return (
    <Modal title={t("filter.title", { column })} onDismiss={onClose}>
      <Row label={t("filter.condition")}>
        <select aria-label={t("filter.condition")} className={field} value={op} onChange={(e) => setOp(e.target.value as FilterOp | "")}>
          <option value="">{t("filter.noCondition")}</option>
          {FILTER_OPS.map((o) => (
            <option key={o} value={o}>
              {t(`filter.ops.${o}`)}
            </option>
          ))}
        </select>
      </Row>
      {op !== "" && op !== "empty" && op !== "notEmpty" && (
        <Row label={t("filter.value")}>
          <input aria-label={t("filter.value")} className={field} value={value} onChange={(e) => setValue(e.target.value)} />
        </Row>
      )}
      {op === "between" && (
        <Row label={t("filter.value2")}>
          <input aria-label={t("filter.value2")} className={field} value={value2} onChange={(e) => setValue2(e.target.value)} />
        </Row>
      )}
      <fieldset className="max-h-48 overflow-auto text-sm">
        <legend className="text-muted">{t("filter.shown")}</legend>
        {values.map((v) => (
          <label key={v} className="flex items-center gap-2">
            <input
              type="checkbox"
              checked={!excluded.has(v)}
              onChange={(e) => {
                const next = new Set(excluded);
                if (e.target.checked) next.delete(v);
                else next.add(v);
                setExcluded(next);
              }}
            />
            {v === "" ? t("filter.blank") : v}
          </label>
        ))}
      </fieldset>
      <div className="flex justify-between gap-2">
        <Button variant="secondary" onClick={() => onApply(null)}>
          {t("filter.clear")}
        </Button>
        <Actions onCancel={onClose} onOk={apply} ok={t("filter.apply")} />
      </div>
    </Modal>
  );
}

export function ConfirmDialog({ title, text, confirm, onAnswer }: { title: string; text: string; confirm: string; onAnswer(yes: boolean): void }) {
  const { t } = useTranslation("tabrio");
  return (
    <Modal title={title} description={text} onDismiss={() => onAnswer(false)} danger>
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={() => onAnswer(false)}>
          {t("dialog.cancel")}
        </Button>
        <Button variant="danger" onClick={() => onAnswer(true)}>
          {confirm}
        </Button>
      </div>
    </Modal>
  );
}
