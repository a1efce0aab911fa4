// Global keys of the frame: Ctrl or Cmd with Shift and F opens the global search, with Shift
// and A the action capture, with Shift and Q the note capture, wherever the focus is (the
// palette's own dispatch lets no Shift shortcut through while the user types, and a capture
// is most often asked from the text being written); F1 asks for the help dialog unless the
// user is typing.
import type { Overlay } from "./overlays";

export const SHOW_HELP_EVENT = "varelix:show-help";

const SHIFTED: Readonly<Record<string, Overlay>> = { f: "globalSearch", a: "actionCapture", q: "noteCapture" };

export type KeyAction = { readonly kind: "overlay"; readonly overlay: Overlay } | { readonly kind: "help" } | null;

function isTyping(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  return target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable;
}

export function keyAction(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey" | "target">): KeyAction {
  if ((event.ctrlKey || event.metaKey) && event.shiftKey && !event.altKey) {
    const overlay = SHIFTED[event.key.toLowerCase()];
    return overlay ? { kind: "overlay", overlay } : null;
  }
  if (event.key === "F1" && !isTyping(event.target)) return { kind: "help" };
  return null;
}

export function installGlobalKeys(showOverlay: (overlay: Overlay) => void, target: Window = window): () => void {
  const onKey = (event: KeyboardEvent) => {
    const action = keyAction(event);
    if (!action) return;
    event.preventDefault();
    if (action.kind === "help") target.dispatchEvent(new Event(SHOW_HELP_EVENT));
    else showOverlay(action.overlay);
  };
  target.addEventListener("keydown", onKey);
  return () => target.removeEventListener("keydown", onKey);
}
