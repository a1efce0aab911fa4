// Moving an entity to the trash and bringing it back. A deletion is asked first; its notice
// offers to undo it, which restores the entity as the trash view does.
import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { ConfirmDialog } from "../../../ui/ConfirmDialog";
import { runCommand } from "../../../ui/runCommand";
import { deleteEntity, restoreEntity, type Entity } from "./api";
import { deleteAnswers } from "./forms";

/** Undo stays offered as long as a notice with an action usually shows. */
const UNDO_MS = 8000;

/**
 * `onChanged` is told after a deletion or a restoration (the lists reload); `onDeleted`
 * after a deletion only. The undo of a notice runs after the component that asked may be
 * gone: it uses nothing of its state.
 */
export function useEntityTrash(onChanged: (entity: Entity) => void, onDeleted?: (entity: Entity) => void) {
  const { t } = useTranslation("scriva");
  const [asked, setAsked] = useState<Entity | null>(null);

  const restore = useCallback(
    async (entity: Entity) => {
      const outcome = await runCommand(() => restoreEntity(entity.id));
      if (!outcome.ok) return;
      toast.success(t("toasts.entityRestored", { name: outcome.value.name }));
      onChanged(outcome.value);
    },
    [onChanged, t],
  );

  const remove = async (entity: Entity) => {
    setAsked(null);
    const outcome = await runCommand(() => deleteEntity(entity.id));
    if (!outcome.ok) return;
    toast.success(t("toasts.entityDeleted", { name: entity.name }), { duration: UNDO_MS, action: { label: t("toasts.undo"), onClick: () => void restore(entity) } });
    onChanged(entity);
    onDeleted?.(entity);
  };

  const question = asked && (
    <ConfirmDialog
      testId="entity-delete-confirm"
      title={t("entities.editModal.deleteTitle")}
      description={t("entities.editModal.confirmDelete", { name: asked.name })}
      {...deleteAnswers(t)}
      onAnswer={(yes) => (yes ? void remove(asked) : setAsked(null))}
    />
  );

  return { askDelete: setAsked, restore, question };
}
