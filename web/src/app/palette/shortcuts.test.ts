import { describe, expect, it } from "vitest";
import type { Command } from "./registry";
import { commandForKey, parseShortcut } from "./shortcuts";

const command = (id: string, shortcut: string, disabled = false): Command => ({
  id,
  label: { fr: id, en: id },
  category: "misc",
  context: "global",
  shortcut,
  action: () => {},
  disabled: () => disabled,
});

const COMMANDS = [command("capture", "Ctrl+Shift+A"), command("bold", "Cmd+B"), command("off", "Ctrl+J", true), command("alt", "Alt+F2")];
const press = (key: string, over: Partial<KeyboardEvent> = {}) => ({ key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...over });

describe("shortcut dispatch", () => {
  it.each([
    ["Ctrl+Shift+A outside a field", press("A", { ctrlKey: true, shiftKey: true }), false, "capture"],
    ["Ctrl+Shift+A in a field", press("A", { ctrlKey: true, shiftKey: true }), true, null],
    ["Ctrl+B in a field", press("b", { ctrlKey: true }), true, "bold"],
    ["Meta counts as Ctrl", press("b", { metaKey: true }), false, "bold"],
    ["an extra Shift does not match", press("B", { ctrlKey: true, shiftKey: true }), false, null],
    ["a disabled command never fires", press("j", { ctrlKey: true }), false, null],
    ["Alt+F2 outside a field", press("F2", { altKey: true }), false, "alt"],
    ["Alt+F2 in a field", press("F2", { altKey: true }), true, null],
  ])("%s", (_name, event, typing, expected) => {
    expect(commandForKey(COMMANDS, event, typing)?.id ?? null).toBe(expected);
  });

  it("ignores a shortcut that names no key", () => {
    expect(parseShortcut("Ctrl+Shift")).toBeNull();
    expect(parseShortcut("cmd+shift+q")).toEqual({ ctrl: true, shift: true, alt: false, key: "q" });
  });
});
