// A table typed or pasted as text (a spreadsheet's copy, lines of CSV): the first line names the
// columns. The dialog shows how it reads the text before the table becomes a source.
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Dialog } from "radix-ui";
import type { BiSource } from "../api";
import { Button, TextField } from "../../../ui/controls";
import { parseTextTable } from "../model/delimited";
import { sourceNameProblem } from "../model/sourceNames";
import { ResultTable } from "./ResultTable";

export const MAX_INLINE_COLUMNS = 1000;
export const MAX_INLINE_CELLS = 2_000_000;

type InlineSource = Extract<BiSource, { kind: "inline" }>;

/** The text that shows an inline source again in the dialog: tab-separated, header first. */
export function inlineText(source: InlineSource): string {
  const cell = (v: unknown) => (v === null || v === undefined ? "" : String(v));
  return [source.columns.join("\t"), ...source.rows.map((row) => source.columns.map((_, j) => cell(row[j])).join("\t"))].join("\n");
}

/** Why the typed table cannot become a source, as a translation key with its values; null when it can. */
export function inlineProblem(name: string, taken: readonly string[], columns: number, rows: number): { key: string; values?: Record<string, number> } | null {
  const problem = sourceNameProblem(name, taken);
  if (problem) return { key: `inline.nameProblem.${problem}` };
  if (columns === 0) return { key: "inline.noColumns" };
  if (columns > MAX_INLINE_COLUMNS) return { key: "inline.tooManyColumns", values: { count: columns, max: MAX_INLINE_COLUMNS } };
  if (columns * rows > MAX_INLINE_CELLS) return { key: "inline.tooManyCells", values: { count: columns * rows, max: MAX_INLINE_CELLS } };
  return null;
}

export function InlineTableDialog({ initial, taken, onSave, onClose }: { initial: InlineSource | null; taken: readonly string[]; onSave(source: InlineSource): void; onClose(): void }) {
  const { t } = useTranslation("bi");
  const [name, setName] = useState(initial?.name ?? "");
  const [text, setText] = useState(() => (initial ? inlineText(initial) : ""));
  const table = useMemo(() => parseTextTable(text), [text]);
  const others = taken.filter((n) => n !== initial?.name);
  const problem = inlineProblem(name, others, table.columns.length, table.rows.length);
  const previewColumns = table.columns.map((c, j) => ({ name: c || `col_${j + 1}`, data_type: "" }));
  return (
    <Dialog.Root open onOpenChange={(open) => open || onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content className="fixed top-1/2 left-1/2 z-50 flex max-h-[90vh] w-[44rem] max-w-[95vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 overflow-auto rounded-xl border border-line bg-panel p-5 font-ui text-ink shadow-lg">
          <Dialog.Title className="text-lg font-semibold">{t(initial ? "inline.editTitle" : "inline.title")}</Dialog.Title>
          <Dialog.Description className="text-sm text-muted">{t("inline.help")}</Dialog.Description>
          <TextField label={t("inline.name")} value={name} onChange={(event) => setName(event.target.value)} hint={t("inline.nameHint")} />
          <label className="flex flex-col gap-1 text-sm font-medium">
            {t("inline.text")}
            <textarea
              data-testid="bi-inline-text"
              className="h-40 rounded-md border border-line bg-panel p-2 font-mono text-xs outline-none focus:border-accent"
              value={text}
              spellCheck={false}
              onChange={(event) => setText(event.target.value)}
            />
          </label>
          {table.columns.length > 0 && (
            <>
              <p className="text-xs text-muted">{t("inline.read", { columns: table.columns.length, count: table.rows.length })}</p>
              <ResultTable columns={previewColumns} rows={table.rows.slice(0, 50)} height={140} testId="bi-inline-preview" />
            </>
          )}
          {problem && name !== "" && text !== "" && (
            <p role="alert" className="text-sm text-danger">
              {t(problem.key, problem.values)}
            </p>
          )}
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={onClose}>{t("inline.cancel")}</Button>
            <Button disabled={problem !== null} onClick={() => onSave({ kind: "inline", name, columns: table.columns, rows: table.rows })} data-testid="bi-inline-save">
              {t(initial ? "inline.update" : "inline.add")}
            </Button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
