// The profile page's local preferences: forgets the page's remembered choices after a confirmation.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button, Panel } from "../../ui/controls";
import { clearLocalPreferences } from "./localPrefs";

export function LocalPrefsSection() {
  const { t } = useTranslation("settings");
  const [confirming, setConfirming] = useState(false);

  const clear = () => {
    const count = clearLocalPreferences(window.localStorage);
    setConfirming(false);
    toast.success(t("profile.prefsCleared", { count }));
  };

  return (
    <Panel>
      <section id="local-prefs" className="flex flex-col gap-3">
        <h2 className="text-lg font-semibold">{t("profile.prefsTitle")}</h2>
        <p className="text-sm text-muted">{t("profile.prefsHint")}</p>
        {confirming ? (
          <div className="flex flex-wrap items-center gap-2">
            <span className="text-sm">{t("profile.prefsConfirm")}</span>
            <Button variant="danger" onClick={clear}>
              {t("profile.prefsClear")}
            </Button>
            <Button variant="ghost" onClick={() => setConfirming(false)}>
              {t("profile.cancel")}
            </Button>
          </div>
        ) : (
          <Button variant="secondary" className="self-start" onClick={() => setConfirming(true)}>
            {t("profile.prefsClear")}
          </Button>
        )}
      </section>
    </Panel>
  );
}
