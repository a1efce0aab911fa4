// Where a menu opens so that all of it stays inside the window: after its anchor (the pointer,
// or the entry that opens a sub-menu), flipped to the other side when it does not fit there,
// shifted back inside when it fits on neither side, and given a scrolling height when it is
// taller than the window.

/** The anchor's box: a point for a pointer, the entry's box for a sub-menu. */
export interface MenuAnchor {
  readonly left: number;
  readonly right: number;
  readonly top: number;
  readonly bottom: number;
}

export interface MenuPlace {
  readonly left: number;
  readonly top: number;
  /** Set when the menu is taller than the window: it scrolls within this height. */
  readonly maxHeight: number | null;
}

/** The gap kept between a menu and the window's edges. */
export const MENU_MARGIN = 4;

function along(start: number, flippedEnd: number, size: number, room: number): number {
  if (start + size <= room - MENU_MARGIN) return start;
  if (flippedEnd - size >= MENU_MARGIN) return flippedEnd - size;
  return Math.max(MENU_MARGIN, room - MENU_MARGIN - size);
}

export function placeMenu(anchor: MenuAnchor, size: { width: number; height: number }, window: { width: number; height: number }): MenuPlace {
  const tallest = window.height - 2 * MENU_MARGIN;
  const height = Math.min(size.height, tallest);
  return {
    left: along(anchor.right, anchor.left, size.width, window.width),
    top: along(anchor.top, anchor.bottom, height, window.height),
    maxHeight: size.height > tallest ? tallest : null,
  };
}

/** The entries of one menu, those of a sub-menu inside it left out. */
function entriesOf(menu: HTMLElement): HTMLElement[] {
  return [...menu.querySelectorAll<HTMLElement>('[role^="menuitem"]')].filter((entry) => entry.closest('[role="menu"]') === menu && !entry.hasAttribute("disabled"));
}

/** Focuses a menu's first entry. */
export function focusFirstEntry(menu: HTMLElement | null) {
  if (menu) entriesOf(menu)[0]?.focus();
}

/**
 * The keys that walk a menu: Down and Up (wrapping, Tab and Shift+Tab alike, so the focus
 * never leaves it), Home and End. Answers true when the key was one of them.
 */
export function walkMenu(menu: HTMLElement, key: string, shift = false): boolean {
  const entries = entriesOf(menu);
  if (entries.length === 0) return false;
  const at = entries.indexOf(document.activeElement as HTMLElement);
  const step = (by: number) => (at < 0 ? (by > 0 ? 0 : entries.length - 1) : (at + by + entries.length) % entries.length);
  let next: number;
  if (key === "ArrowDown" || (key === "Tab" && !shift)) next = step(1);
  else if (key === "ArrowUp" || (key === "Tab" && shift)) next = step(-1);
  else if (key === "Home") next = 0;
  else if (key === "End") next = entries.length - 1;
  else return false;
  entries[next]!.focus();
  return true;
}
