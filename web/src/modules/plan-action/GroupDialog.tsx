// "Créer un projet": names the root action that the selected actions are filed under. The
// name starts as the title of the most urgent selected action, the most recently changed
// one first among equals.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, TextField } from "../../ui/controls";
import { PRIORITIES } from "./actionRules";
import type { Action } from "./api";
import { ModalForm } from "./ModalForm";

export function suggestedProjectName(selected: readonly Action[]): string {
  const ranked = [...selected].sort(
    (a, b) => PRIORITIES.indexOf(a.priority) - PRIORITIES.indexOf(b.priority) || b.updated_at - a.updated_at,
  );
  return ranked[0]?.title ?? "";
}

export function GroupDialog({ selected, onCancel, onConfirm }: { selected: readonly Action[]; onCancel(): void; onConfirm(name: string): void }) {
  const { t } = useTranslation("plan-action");
  const [name, setName] = useState(() => suggestedProjectName(selected));
  const [problem, setProblem] = useState<string | null>(null);
  return (
    <ModalForm
      title={t("group.title")}
      onCancel={onCancel}
      onSubmit={() => {
        if (name.trim() === "") setProblem(t("dialog.titleRequired"));
        else onConfirm(name.trim());
      }}
    >
      <TextField label={t("group.name")} value={name} problem={problem} autoFocus onFocus={(e) => e.target.select()} onChange={(e) => setName(e.target.value)} />
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={onCancel}>{t("dialog.cancel")}</Button>
        <Button type="submit">{t("group.confirm")}</Button>
      </div>
    </ModalForm>
  );
}
