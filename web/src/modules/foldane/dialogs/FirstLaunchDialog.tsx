// The explorer's first-launch question: may opened folders be indexed? It can't be dismissed;
// it closes once the answer is saved.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, CheckField } from "../../../ui/controls";
import { completeFirstLaunch } from "../store";
import { Modal } from "../../../ui/Modal";

export function FirstLaunchDialog() {
  const { t } = useTranslation("foldane");
  const [autoIndexing, setAutoIndexing] = useState(true);
  const [saving, setSaving] = useState(false);
  return (
    <Modal title={t("firstLaunch.title")} description={t("firstLaunch.description")}>
      <p className="text-sm">{t("firstLaunch.indexing")}</p>
      <p className="text-sm">{t("firstLaunch.local")}</p>
      <CheckField checked={autoIndexing} onChange={setAutoIndexing}>
        <span className="flex flex-col">
          <span>{t("firstLaunch.checkbox")}</span>
          <span className="text-xs text-muted">{t("firstLaunch.hint")}</span>
        </span>
      </CheckField>
      <div className="flex justify-end">
        <Button
          disabled={saving}
          onClick={() => {
            setSaving(true);
            void completeFirstLaunch(autoIndexing).finally(() => setSaving(false));
          }}
        >
          {saving ? t("firstLaunch.saving") : t("firstLaunch.continue")}
        </Button>
      </div>
    </Modal>
  );
}
