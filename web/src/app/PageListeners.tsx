// Listeners active on every screen, the gate's included: theme and font, reminder
// notices, the assistant bridge and the quit handshake.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { listen } from "../ipc/events";
import type { ReminderFiredPayload } from "../modules/kalora/api";
import { installPreferenceAppliers } from "../prefs/theme";
import { installMcpBridge } from "./mcpBridge";
import { installQuitHandshake } from "./quitHandshake";
import { timeLeft } from "./reminders";
import { useRoutes } from "./routes";

export function PageListeners() {
  const { t } = useTranslation("shell");

  useEffect(() => {
    const releases = [installPreferenceAppliers(), installMcpBridge(), installQuitHandshake()];
    return () => releases.forEach((release) => release());
  }, []);

  useEffect(
    () =>
      listen<ReminderFiredPayload>("kalora:reminder:fired", (fired) => {
        const left = timeLeft(fired.occurrence_starts_at, Date.now());
        toast(fired.title, {
          description: left.unit === "now" ? t("reminder.now") : t(`reminder.${left.unit}`, { count: left.count }),
          duration: Infinity,
          closeButton: true,
          action: { label: t("reminder.open"), onClick: () => useRoutes.getState().navigate("kalora") },
        });
      }),
    [t],
  );

  return null;
}
