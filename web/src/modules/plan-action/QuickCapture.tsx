// The quick-capture form: a title and an optional project; once created, every action list
// reloads. A failure keeps the dialog open with its text.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { anchorFor, useActivity } from "../../app/activity";
import { useRoutes } from "../../app/routes";
import { Button, CheckField, TextField } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { failureKey } from "./actionRules";
import { addSource, createAction, type Action } from "./api";
import { ProjectPicker } from "./ProjectPicker";
import { ModalForm } from "./ModalForm";
import { ACTIONS_CHANGED } from "./useActionList";

export default function QuickCapture({ onClose }: { onClose(): void }) {
  const { t } = useTranslation("plan-action");
  const [title, setTitle] = useState("");
  const [busy, setBusy] = useState(false);
  const [project, setProject] = useState<Action | null>(null);
  const [anchored, setAnchored] = useState(true);
  // Fixed when the dialog opens: the artefact of the page the capture was asked from.
  const [anchor] = useState(() => anchorFor(useActivity.getState().current, useRoutes.getState().route));

  const submit = async () => {
    const trimmed = title.trim();
    if (trimmed === "" || busy) return;
    const failure = { busy: setBusy, failureText: (error: unknown) => t(failureKey(error, "capture.failed")) };
    const created = await runCommand(() => createAction({ title: trimmed, ...(project ? { parent_id: project.id } : {}) }), failure);
    if (!created.ok) return;
    window.dispatchEvent(new Event(ACTIONS_CHANGED));
    if (anchored && anchor) {
      const source = {
        action_id: created.value.id,
        source_type: anchor.sourceType,
        source_id: anchor.sourceId,
        source_label: anchor.label,
        source_deep_link: anchor.deepLink,
        source_removed_at: null,
        is_primary: true,
        created_at: 0,
      };
      // The action stays created when its anchor fails; the dialog stays open to say so.
      if (!(await runCommand(() => addSource(source), failure)).ok) return;
      toast.success(t("capture.anchored", { label: anchor.label }));
    } else {
      toast.success(t("capture.created"));
    }
    onClose();
  };

  return (
    <ModalForm title={t("capture.title")} atTop onSubmit={() => void submit()} onCancel={onClose}>
      <p className="text-sm text-muted">{t("capture.subtitle")}</p>
      {anchor ? (
        <CheckField checked={anchored} onChange={setAnchored}>
          {t("capture.anchor")} {anchor.label}
        </CheckField>
      ) : (
        <p className="text-sm text-muted">{t("capture.noAnchor")}</p>
      )}
      <TextField label={t("capture.field")} value={title} autoFocus onChange={(e) => setTitle(e.target.value)} />
      <ProjectPicker chosen={project} onChoose={setProject} />
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={onClose}>{t("dialog.cancel")}</Button>
        <Button type="submit" disabled={busy || title.trim() === ""}>{busy ? t("capture.creating") : t("dialog.create")}</Button>
      </div>
    </ModalForm>
  );
}
