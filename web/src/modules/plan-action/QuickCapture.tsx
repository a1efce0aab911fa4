// The quick-capture form: a title and an optional project; once created, every action list
// reloads. A failure keeps the dialog open with its text.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button, TextField } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { failureKey } from "./actionRules";
import { createAction, type Action } from "./api";
import { ProjectPicker } from "./ProjectPicker";
import { ModalForm } from "./ModalForm";
import { ACTIONS_CHANGED } from "./useActionList";

export default function QuickCapture({ onClose }: { onClose(): void }) {
  const { t } = useTranslation("plan-action");
  const [title, setTitle] = useState("");
  const [busy, setBusy] = useState(false);
  const [project, setProject] = useState<Action | null>(null);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  const submit = async () => {
    const trimmed = title.trim();
    if (trimmed === "" || busy) return;
    const outcome = await runCommand(() => createAction({ title: trimmed, ...(project ? { parent_id: project.id } : {}) }), {
      busy: setBusy,
      failureText: (error) => t(failureKey(error, "capture.failed")),
    });
    if (!outcome.ok) return;
    window.dispatchEvent(new Event(ACTIONS_CHANGED));
    toast.success(t("capture.created"));
    onClose();
  };

  return (
    <ModalForm title={t("capture.title")} atTop onSubmit={() => void submit()}>
      <p className="text-sm text-muted">{t("capture.noAnchor")}</p>
      <TextField label={t("capture.field")} value={title} autoFocus onChange={(e) => setTitle(e.target.value)} />
      <ProjectPicker chosen={project} onChoose={setProject} />
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={onClose}>{t("dialog.cancel")}</Button>
        <Button type="submit" disabled={busy || title.trim() === ""}>{busy ? t("capture.creating") : t("dialog.create")}</Button>
      </div>
    </ModalForm>
  );
}
