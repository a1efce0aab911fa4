// Listeners active on every screen, the gate's included: theme and font, reminder notices,
// the assistant bridge, the quit handshake, and the command palette with its keys and the
// back end's quick-capture event, which opens it.
import { Suspense, useEffect } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { listen } from "../ipc/events";
import { installPreferenceAppliers } from "../prefs/theme";
import { LeaveDialog } from "./frame/LeaveDialog";
import { installMcpBridge } from "./mcpBridge";
import { openingOf } from "./moduleContract";
import { CommandPalette } from "./palette/CommandPalette";
import { installPaletteKeys, usePalette } from "./palette/paletteKeys";
import { installQuitHandshake } from "./quitHandshake";
import { timeLeft, type ReminderFired } from "./reminders";
import { useRoutes } from "./routes";

/** Opens the reminded event on its page, or the calendar when no module opens events. */
function openReminded(fired: ReminderFired): void {
  // The occurrence reminded, not the series' next one.
  const opening = openingOf("kalora_event", `${fired.event_id}@${fired.occurrence_starts_at}`);
  if (opening) useRoutes.getState().navigateDeep(opening.route, opening.target);
  else useRoutes.getState().navigate("kalora");
}

export function PageListeners() {
  const { t } = useTranslation("shell");

  useEffect(() => {
    const releases = [
      installPreferenceAppliers(),
      installMcpBridge(),
      installQuitHandshake(),
      installPaletteKeys(),
      listen("varelix:quick-capture", () => usePalette.getState().show()),
    ];
    return () => releases.forEach((release) => release());
  }, []);

  useEffect(
    () =>
      listen<ReminderFired>("kalora:reminder:fired", (fired) => {
        const left = timeLeft(fired.occurrence_starts_at, Date.now());
        toast(fired.title, {
          description: left.unit === "now" ? t("reminder.now") : t(`reminder.${left.unit}`, { count: left.count }),
          duration: Infinity,
          closeButton: true,
          action: { label: t("reminder.open"), onClick: () => openReminded(fired) },
        });
      }),
    [t],
  );

  return (
    // Their texts load when they first show; no screen waits for them.
    <Suspense fallback={null}>
      <CommandPalette />
      <LeaveDialog />
    </Suspense>
  );
}
