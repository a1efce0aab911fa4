// Keyboard shortcuts of registered commands, caught before the page's own key handlers.
// While the user types in a field, only Ctrl plus a letter (no Shift) fires, so typing
// capitals or symbols never runs a command.
import type { Command } from "./registry";

export interface Shortcut {
  readonly ctrl: boolean;
  readonly shift: boolean;
  readonly alt: boolean;
  readonly key: string;
}

/** Reads "Ctrl+Shift+A"; null when it names no key. */
export function parseShortcut(text: string): Shortcut | null {
  let ctrl = false;
  let shift = false;
  let alt = false;
  let key = "";
  for (const part of text.split("+")) {
    const name = part.trim().toLowerCase();
    if (name === "ctrl" || name === "cmd" || name === "meta") ctrl = true;
    else if (name === "shift") shift = true;
    else if (name === "alt") alt = true;
    else if (name !== "") key = name;
  }
  return key === "" ? null : { ctrl, shift, alt, key };
}

type KeyPress = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">;

export function matchesShortcut(shortcut: Shortcut, event: KeyPress): boolean {
  return (
    (event.ctrlKey || event.metaKey) === shortcut.ctrl &&
    event.shiftKey === shortcut.shift &&
    event.altKey === shortcut.alt &&
    event.key.toLowerCase() === shortcut.key
  );
}

export function isTypingTarget(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  return target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable;
}

const allowedWhileTyping = (shortcut: Shortcut) => shortcut.ctrl && !shortcut.shift && /^[a-z]$/.test(shortcut.key);

/** The command whose shortcut this key press is, among enabled commands; null when none. */
export function commandForKey(commands: readonly Command[], event: KeyPress, typing: boolean): Command | null {
  for (const command of commands) {
    if (!command.shortcut || command.disabled?.()) continue;
    const shortcut = parseShortcut(command.shortcut);
    if (!shortcut || !matchesShortcut(shortcut, event)) continue;
    if (typing && !allowedWhileTyping(shortcut)) continue;
    return command;
  }
  return null;
}
