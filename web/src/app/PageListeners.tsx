// Listeners active on every screen, the gate's included: theme and font, reminder notices,
// the assistant bridge, the quit handshake, and the command palette with its keys and the
// back end's quick-capture event, which opens it.
import { Suspense, useEffect } from "react";
import { listen } from "../ipc/events";
import { installPreferenceAppliers } from "../prefs/theme";
import { LeaveDialog } from "./frame/LeaveDialog";
import { installMcpBridge } from "./mcpBridge";
import { CommandPalette } from "./palette/CommandPalette";
import { installPaletteKeys, usePalette } from "./palette/paletteKeys";
import { installQuitHandshake } from "./quitHandshake";
import { useReminders, type ReminderFired } from "./reminders";

export function PageListeners() {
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

  // Kept from the gate on; the frame shows them once it is up (ReminderNotices).
  useEffect(() => listen<ReminderFired>("kalora:reminder:fired", (fired) => useReminders.getState().add(fired)), []);

  return (
    // Their texts load when they first show; no screen waits for them.
    <Suspense fallback={null}>
      <CommandPalette />
      <LeaveDialog />
    </Suspense>
  );
}
