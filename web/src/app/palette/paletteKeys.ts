// The palette's key listener, installed before the page's own: Ctrl or Cmd with K toggles
// the palette, and every registered shortcut of the current context runs its command.
import { create } from "zustand";
import { useRoutes } from "../routes";
import { commandRegistry } from "./registry";
import { commandForKey, isTypingTarget } from "./shortcuts";

interface PaletteState {
  open: boolean;
  show(): void;
  toggle(): void;
  close(): void;
}

export const usePalette = create<PaletteState>((set) => ({
  open: false,
  show: () => set({ open: true }),
  toggle: () => set((s) => ({ open: !s.open })),
  close: () => set({ open: false }),
}));

export function isPaletteToggle(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">): boolean {
  return (event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === "k";
}

export function installPaletteKeys(target: Window = window): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (isPaletteToggle(event)) {
      event.preventDefault();
      event.stopPropagation();
      usePalette.getState().toggle();
      return;
    }
    const context = useRoutes.getState().route;
    const command = commandForKey(commandRegistry.list({ context }), event, isTypingTarget(event.target));
    if (!command) return;
    event.preventDefault();
    event.stopPropagation();
    commandRegistry.trackUsage(command.id);
    command.action();
  };
  target.addEventListener("keydown", onKey, { capture: true });
  return () => target.removeEventListener("keydown", onKey, { capture: true });
}
