// The flat view's column choice, saved in the back end; "name" and "path" always stay.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button, CheckField } from "../../../ui/controls";
import * as api from "../api";
import { COLUMNS_WITH_HINT, FLAT_COLUMNS, LOCKED_COLUMNS, orderedColumns, type FlatColumn } from "../rules/flat";
import { Modal } from "../../../ui/Modal";

export function FlatSettingsDialog({ columns, onSaved, onClose }: { columns: readonly FlatColumn[]; onSaved(columns: FlatColumn[]): void; onClose(): void }) {
  const { t } = useTranslation("foldane");
  const [ticked, setTicked] = useState<ReadonlySet<FlatColumn>>(new Set(columns));
  const [saving, setSaving] = useState(false);

  async function save() {
    const chosen = orderedColumns([...ticked]);
    setSaving(true);
    try {
      await api.setFlatViewColumns(chosen);
      onSaved(chosen);
      toast.success(t("flatSettings.saved"));
      onClose();
    } catch (error) {
      toast.error(t("flatSettings.failed", { message: api.foldaneErrorText(error) }));
      setSaving(false);
    }
  }

  return (
    <Modal title={t("flatSettings.title")} description={t("flatSettings.description")} onDismiss={saving ? undefined : onClose}>
      <div className="flex flex-col gap-2">
        {FLAT_COLUMNS.map((column) => {
          const locked = LOCKED_COLUMNS.has(column);
          const hint = COLUMNS_WITH_HINT[column];
          return (
            <CheckField
              key={column}
              checked={locked || ticked.has(column)}
              disabled={locked || saving}
              onChange={(on) =>
                setTicked((before) => {
                  const next = new Set(before);
                  if (on) next.add(column);
                  else next.delete(column);
                  return next;
                })
              }
            >
              {t(`flatColumns.${column}`)}
              {locked && ` ${t("flatSettings.locked")}`}
              {hint && <span className="block text-xs text-muted">{t(`flatSettings.hints.${hint}`)}</span>}
            </CheckField>
          );
        })}
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="secondary" disabled={saving} onClick={onClose}>
          {t("actions.cancel")}
        </Button>
        <Button disabled={saving} onClick={() => void save()}>
          {saving ? t("flatSettings.saving") : t("flatSettings.save")}
        </Button>
      </div>
    </Modal>
  );
}
