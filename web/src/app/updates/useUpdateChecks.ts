// The frame's update checks: a silent one 8 s after it is shown when automatic checks are on,
// and one asked for from the palette, whose outcome is told in a notice when no banner shows it.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { CHECK_UPDATE_EVENT } from "../palette/useFrameCommands";
import { statusText } from "./UpdateControls";
import { FIRST_CHECK_DELAY_MS, useUpdates } from "./updateState";

export function useUpdateChecks(): void {
  const { i18n } = useTranslation();

  useEffect(() => {
    if (!useUpdates.getState().auto) return;
    const timer = setTimeout(() => void useUpdates.getState().check({ silent: true }), FIRST_CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  useEffect(() => {
    const onAsked = async () => {
      const outcome = await useUpdates.getState().check();
      await i18n.loadNamespaces("settings");
      const t = i18n.getFixedT(null, "settings");
      const { status } = useUpdates.getState();
      if (outcome === "store") toast.info(t("updates.store"));
      else if (status.phase === "upToDate") toast.success(statusText(status, t));
      else if (status.phase === "error") toast.error(statusText(status, t));
    };
    const listener = () => void onAsked();
    window.addEventListener(CHECK_UPDATE_EVENT, listener);
    return () => window.removeEventListener(CHECK_UPDATE_EVENT, listener);
  }, [i18n]);
}
