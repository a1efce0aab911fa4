// The explorer's preferences: whether opening a folder indexes it (the choice first asked at
// the first launch), and indexing the folder shown now.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, CheckField } from "../../../ui/controls";
import { readIndexingChoice } from "../rules/storage";
import { completeFirstLaunch, rescan, useFoldane } from "../store";
import { Modal } from "./Modal";

export function PreferencesDialog({ onClose }: { onClose(): void }) {
  const { t } = useTranslation("foldane");
  const current = useFoldane((s) => s.current);
  // The choice is not read back from the back end: the one made on this computer, or on by
  // default, as the back end takes it when none was made.
  const [indexing, setIndexing] = useState(() => readIndexingChoice() ?? true);
  const [saving, setSaving] = useState(false);

  const save = async (reindex: boolean) => {
    setSaving(true);
    const saved = await completeFirstLaunch(indexing);
    setSaving(false);
    if (!saved) return;
    // With indexing on, listing the folder again indexes what it holds.
    if (reindex && indexing) rescan();
    onClose();
  };

  return (
    <Modal title={t("preferences.title")} onDismiss={saving ? undefined : onClose}>
      <CheckField checked={indexing} onChange={setIndexing}>
        <span className="flex flex-col">
          <span>{t("firstLaunch.checkbox")}</span>
          <span className="text-xs text-muted">{t("preferences.indexingHint")}</span>
        </span>
      </CheckField>
      <div className="flex flex-wrap justify-end gap-2">
        <Button variant="secondary" disabled={saving} onClick={onClose}>
          {t("actions.cancel")}
        </Button>
        <Button variant="secondary" disabled={saving || !indexing || current === null} title={t("preferences.reindexHint")} onClick={() => void save(true)}>
          {t("preferences.reindex")}
        </Button>
        <Button disabled={saving} onClick={() => void save(false)}>
          {saving ? t("firstLaunch.saving") : t("preferences.save")}
        </Button>
      </div>
    </Modal>
  );
}
