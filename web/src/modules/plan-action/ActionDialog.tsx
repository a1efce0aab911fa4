// The create and edit dialog: title, description, status, priority, due date and tags; when
// editing, the action's sources under "Origine". A failed save keeps the dialog open with
// its fields; a tag step that fails stops there, what was saved stays saved.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button, TextArea, TextField } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { failureKey, PRIORITIES, STATUSES } from "./actionRules";
import { addTag, createAction, readAction, removeTag, updateAction, type Action, type ActionPriority, type ActionSource, type ActionStatus } from "./api";
import { cleanTags, createInput, editPatch, localDateTime, tagChanges } from "./linkRules";
import { ModalForm } from "./ModalForm";
import { ProjectPicker } from "./ProjectPicker";
import { SourceChip } from "./SourceChip";
import { TagField } from "./TagField";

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

export interface Editing {
  readonly action: Action;
  readonly tags: readonly string[];
  readonly sources: readonly ActionSource[];
}

export function ActionDialog({
  editing,
  parent: givenParent,
  knownTags,
  onClose,
  onSaved,
}: {
  editing: Editing | null;
  /** The parent a new action starts under ("add a sub-action"). */
  parent?: Action;
  knownTags: readonly string[];
  onClose(): void;
  onSaved(): void;
}) {
  const { t } = useTranslation("plan-action");
  const action = editing?.action;
  const [parent, setParent] = useState<Action | null>(givenParent ?? null);
  const [parentChanged, setParentChanged] = useState(false);
  useEffect(() => {
    // The edited action's parent, shown by its title.
    if (!action?.parent_id) return;
    let live = true;
    readAction(action.parent_id).then((found) => live && setParent((shown) => shown ?? found), () => undefined);
    return () => {
      live = false;
    };
  }, [action?.parent_id]);
  const [title, setTitle] = useState(action?.title ?? "");
  const [description, setDescription] = useState(action?.description ?? "");
  const [status, setStatus] = useState<ActionStatus>(action?.status ?? "todo");
  const [priority, setPriority] = useState<ActionPriority>(action?.priority ?? "medium");
  const [due, setDue] = useState(localDateTime(action?.due_date ?? null));
  const [tags, setTags] = useState<string[]>([...(editing?.tags ?? [])]);
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const failure = (key: string) => ({ busy: setBusy, failureText: (error: unknown) => t(failureKey(error, key)) });

  const save = async () => {
    if (title.trim() === "") {
      setProblem(t("dialog.titleRequired"));
      return;
    }
    const fields = { title, description, status, priority, due };
    const key = action ? "errors.update" : "errors.create";
    const parentId = parent?.id ?? null;
    const saved = await runCommand(
      () =>
        action
          ? updateAction(action.id, { ...editPatch(fields), ...(parentChanged ? { parent_id: parentId } : {}) })
          : createAction({ ...createInput(fields), ...(parentId !== null ? { parent_id: parentId } : {}) }),
      failure(key),
    );
    if (!saved.ok) return;
    const { added, removed } = action ? tagChanges(editing.tags, tags) : { added: cleanTags(tags), removed: [] };
    let tagsSaved = true;
    for (const tag of added) if (!(tagsSaved = (await runCommand(() => addTag(saved.value.id, tag), failure(key))).ok)) break;
    if (tagsSaved) for (const tag of removed) if (!(tagsSaved = (await runCommand(() => removeTag(saved.value.id, tag), failure(key))).ok)) break;
    onSaved();
    // The failed tag step has said so; an edit stays open to try again, a creation closes
    // rather than create the action a second time.
    if (!tagsSaved && action) return;
    if (tagsSaved) toast.success(t(action ? "toast.updated" : "toast.created"));
    onClose();
  };

  const heading = t(action ? "dialog.editTitle" : "dialog.createTitle");
  return (
    <ModalForm title={heading} onSubmit={() => void save()} onCancel={onClose}>
      <TextField label={t("dialog.title")} value={title} problem={problem} autoFocus onChange={(e) => setTitle(e.target.value)} />
      <TextArea label={t("dialog.description")} value={description} onChange={(e) => setDescription(e.target.value)} />
      <ChoiceField<ActionStatus> label={t("dialog.status")} value={status} values={STATUSES} text={(s) => t(`status.${s}`)} onChange={setStatus} />
      <ChoiceField<ActionPriority> label={t("dialog.priority")} value={priority} values={PRIORITIES} text={(p) => t(`priority.${p}`)} onChange={setPriority} />
      <TextField label={t("dialog.due")} type="datetime-local" value={due} onChange={(e) => setDue(e.target.value)} />
      <TagField label={t("tags.label")} tags={tags} known={knownTags} onChange={setTags} />
      <ProjectPicker
        chosen={parent}
        excluded={action ? new Set([action.id]) : undefined}
        onChoose={(chosen) => {
          setParent(chosen);
          setParentChanged(true);
        }}
      />
      {editing && editing.sources.length > 0 && (
        <div className="flex flex-col gap-1 text-sm">
          <span className="font-medium">{t("dialog.origin")}</span>
          <SourceChip sources={editing.sources} onOpen={onClose} />
        </div>
      )}
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={onClose}>
          {t("dialog.cancel")}
        </Button>
        <Button type="submit" disabled={busy}>
          {t(action ? "dialog.save" : "dialog.create")}
        </Button>
      </div>
    </ModalForm>
  );
}
