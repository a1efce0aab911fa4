// The editor's keyboard, as a pure choice of action so the table of keys reads in one place.
export type KeyAction =
  | { kind: "undo" }
  | { kind: "redo" }
  | { kind: "escape" }
  | { kind: "selectAll" }
  | { kind: "delete" }
  | { kind: "edit" }
  | { kind: "type"; char: string }
  | { kind: "duplicate" }
  | { kind: "copy"; cut: boolean }
  | { kind: "group" }
  | { kind: "ungroup" }
  | { kind: "nudge"; dx: number; dy: number };

export interface KeyInput {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
  readonly altKey: boolean;
}

const ARROWS: Record<string, [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

export function keyAction(e: KeyInput): KeyAction | null {
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (ctrl) {
    if (key === "z") return { kind: e.shiftKey ? "redo" : "undo" };
    if (key === "y") return { kind: "redo" };
    if (key === "a") return { kind: "selectAll" };
    if (key === "d") return { kind: "duplicate" };
    if (key === "c" || key === "x") return { kind: "copy", cut: key === "x" };
    if (key === "g") return { kind: e.shiftKey ? "ungroup" : "group" };
    return null;
  }
  if (e.key === "Escape") return { kind: "escape" };
  if (e.key === "Delete" || e.key === "Backspace") return { kind: "delete" };
  if (e.key === "Enter") return { kind: "edit" };
  const arrow = ARROWS[e.key];
  if (arrow) {
    const step = e.shiftKey ? 10 : 1;
    return { kind: "nudge", dx: arrow[0] * step, dy: arrow[1] * step };
  }
  if (e.key.length === 1 && !e.altKey) return { kind: "type", char: e.key };
  return null;
}
