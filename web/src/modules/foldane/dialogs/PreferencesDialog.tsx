// The explorer's preferences: whether opening a folder indexes it (the choice first asked at
// the first launch), and indexing the folder shown now.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, CheckField } from "../../../ui/controls";
import { getAutoIndexing } from "../api";
import { completeFirstLaunch, rescan, useFoldane } from "../store";
import { Modal } from "../../../ui/Modal";

export function PreferencesDialog({ onClose }: { onClose(): void }) {
  const { t } = useTranslation("foldane");
  const current = useFoldane((s) => s.current);
  // The stored choice, whichever web view made it; the box waits for it rather than guess.
  const known = useFoldane((s) => s.autoIndexing);
  const [indexing, setIndexing] = useState<boolean | null>(known);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (known !== null) return;
    let fresh = true;
    getAutoIndexing().then(
      (stored) => fresh && setIndexing((chosen) => chosen ?? stored),
      () => fresh && setIndexing((chosen) => chosen ?? true),
    );
    return () => {
      fresh = false;
    };
  }, [known]);

  const save = async (reindex: boolean) => {
    if (indexing === null) return;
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
      <CheckField checked={indexing ?? false} disabled={indexing === null} onChange={setIndexing}>
        <span className="flex flex-col">
          <span>{t("firstLaunch.checkbox")}</span>
          <span className="text-xs text-muted">{t("preferences.indexingHint")}</span>
        </span>
      </CheckField>
      <div className="flex flex-wrap justify-end gap-2">
        <Button variant="secondary" disabled={saving} onClick={onClose}>
          {t("actions.cancel")}
        </Button>
        <Button variant="secondary" disabled={saving || indexing !== true || current === null} title={t("preferences.reindexHint")} onClick={() => void save(true)}>
          {t("preferences.reindex")}
        </Button>
        <Button disabled={saving || indexing === null} onClick={() => void save(false)}>
          {saving ? t("firstLaunch.saving") : t("preferences.save")}
        </Button>
      </div>
    </Modal>
  );
}
