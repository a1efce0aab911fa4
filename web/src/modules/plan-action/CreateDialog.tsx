// The create dialog: title, description, status, priority and due date. A failed create
// keeps the dialog open with its fields.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button, TextArea, TextField } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { failureKey, PRIORITIES, STATUSES } from "./actionRules";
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
    <div className="fixed inset-0 z-40 flex items-center justify-center bg-black/30">
      <div role="dialog" aria-label={t("dialog.createTitle")} className="w-[28rem] rounded-lg bg-panel p-5 shadow-lg">
        <h2 className="mb-3 text-lg font-semibold">{t("dialog.createTitle")}</h2>
        <form
          className="flex flex-col gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
        >
          <TextField label={t("dialog.title")} value={title} problem={problem} autoFocus onChange={(e) => setTitle(e.target.value)} />
          <TextArea label={t("dialog.description")} value={description} onChange={(e) => setDescription(e.target.value)} />
          <label className="flex flex-col gap-1 text-sm font-medium">
            {t("dialog.status")}
            <select value={status} onChange={(e) => setStatus(e.target.value as ActionStatus)} className="rounded-md border border-line bg-panel p-1.5">
              {STATUSES.map((s) => (
                <option key={s} value={s}>{t(`status.${s}`)}</option>
              ))}
            </select>
          </label>
          <label className="flex flex-col gap-1 text-sm font-medium">
            {t("dialog.priority")}
            <select value={priority} onChange={(e) => setPriority(e.target.value as ActionPriority)} className="rounded-md border border-line bg-panel p-1.5">
              {PRIORITIES.map((p) => (
                <option key={p} value={p}>{t(`priority.${p}`)}</option>
              ))}
            </select>
          </label>
          <TextField label={t("dialog.due")} type="datetime-local" value={due} onChange={(e) => setDue(e.target.value)} />
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={onClose}>{t("dialog.cancel")}</Button>
            <Button type="submit" disabled={busy}>{t("dialog.create")}</Button>
          </div>
        </form>
      </div>
    </div>
  );
}
