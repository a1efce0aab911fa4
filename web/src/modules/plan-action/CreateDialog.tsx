// The create dialog: title, description, status, priority and due date. A failed create
// keeps the dialog open with its fields.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button, TextArea, TextField } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { failureKey, PRIORITIES, STATUSES } from "./actionRules";
import { ModalForm } from "./ModalForm";
import { createAction, type ActionInput, type ActionPriority, type ActionStatus } from "./api";

/** The input the dialog sends: trimmed texts, an empty description or due date left out. */
export function createInput(fields: { title: string; description: string; status: ActionStatus; priority: ActionPriority; due: string }): ActionInput {
  const description = fields.description.trim();
  const due = fields.due === "" ? NaN : new Date(fields.due).getTime();
  return {
    title: fields.title.trim(),
    status: fields.status,
    priority: fields.priority,
    ...(description ? { description } : {}),
    ...(Number.isFinite(due) ? { due_date: due } : {}),
  };
}

function ChoiceField<T extends string>({ label, value, values, text, onChange }: { label: string; value: T; values: readonly T[]; text(value: T): string; onChange(value: T): void }) {
  return (
    <label className="flex flex-col gap-1 text-sm font-medium">
      {label}
      <select value={value} onChange={(e) => onChange(e.target.value as T)} className="rounded-md border border-line bg-panel p-1.5">
        {values.map((v) => (
          <option key={v} value={v}>
            {text(v)}
          </option>
        ))}
      </select>
    </label>
  );
}

export function CreateDialog({ onClose, onCreated }: { onClose(): void; onCreated(): void }) {
  const { t } = useTranslation("plan-action");
  const [title, setTitle] = useState("");
  const [description, setDescription] = useState("");
  const [status, setStatus] = useState<ActionStatus>("todo");
  const [priority, setPriority] = useState<ActionPriority>("medium");
  const [due, setDue] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const submit = async () => {
    if (title.trim() === "") {
      setProblem(t("dialog.titleRequired"));
      return;
    }
    const outcome = await runCommand(() => createAction(createInput({ title, description, status, priority, due })), {
      busy: setBusy,
      failureText: (error) => t(failureKey(error, "errors.create")),
    });
    if (!outcome.ok) return;
    toast.success(t("toast.created"));
    onCreated();
    onClose();
  };

  return (
    <ModalForm title={t("dialog.createTitle")} onSubmit={() => void submit()}>
      <TextField label={t("dialog.title")} value={title} problem={problem} autoFocus onChange={(e) => setTitle(e.target.value)} />
      <TextArea label={t("dialog.description")} value={description} onChange={(e) => setDescription(e.target.value)} />
      <ChoiceField<ActionStatus> label={t("dialog.status")} value={status} values={STATUSES} text={(s) => t(`status.${s}`)} onChange={setStatus} />
      <ChoiceField<ActionPriority> label={t("dialog.priority")} value={priority} values={PRIORITIES} text={(p) => t(`priority.${p}`)} onChange={setPriority} />
      <TextField label={t("dialog.due")} type="datetime-local" value={due} onChange={(e) => setDue(e.target.value)} />
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={onClose}>{t("dialog.cancel")}</Button>
        <Button type="submit" disabled={busy}>{t("dialog.create")}</Button>
      </div>
    </ModalForm>
  );
}
