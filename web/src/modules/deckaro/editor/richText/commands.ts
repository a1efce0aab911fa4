// What the keyboard and the panel do inside a box being edited.
import { baseKeymap, toggleMark } from "prosemirror-commands";
import { history, redo, undo } from "prosemirror-history";
import { keymap } from "prosemirror-keymap";
import type { MarkType } from "prosemirror-model";
import { liftListItem, sinkListItem, splitListItem, wrapInList } from "prosemirror-schema-list";
import type { Command, EditorState, Plugin } from "prosemirror-state";
import type { TextAlign } from "./format";
import { slideTextSchema as schema } from "./schema";

const { marks, nodes } = schema;

/** Tab indents a list item; outside a list it types four spaces. */
const indentOrSpaces: Command = (state, dispatch) => sinkListItem(nodes.listItem)(state, dispatch) || (dispatch?.(state.tr.insertText("    ")), true);

const hardBreak: Command = (state, dispatch) => (dispatch?.(state.tr.replaceSelectionWith(nodes.hardBreak.create()).scrollIntoView()), true);

export const toggleSimpleMark = (type: "bold" | "italic" | "underline" | "strike" | "code"): Command => toggleMark(marks[type]);

/** Sets one text-style attribute over the selection (or for what is typed next); null clears it. */
export function setTextStyle(attr: "color" | "fontSize" | "fontFamily", value: string | null): Command {
  return (state, dispatch) => {
    const { from, to, empty } = state.selection;
    const current = (empty ? (state.storedMarks ?? state.selection.$from.marks()) : []).find((m) => m.type === marks.textStyle);
    if (!dispatch) return true;
    const tr = state.tr;
    if (empty) {
      const attrs = { ...(current?.attrs ?? {}), [attr]: value };
      tr.removeStoredMark(marks.textStyle);
      if (Object.values(attrs).some((v) => v !== null)) tr.addStoredMark(marks.textStyle.create(attrs));
    } else {
      state.doc.nodesBetween(from, to, (node, pos) => {
        if (!node.isText) return;
        const start = Math.max(pos, from), end = Math.min(pos + node.nodeSize, to);
        const old = node.marks.find((m) => m.type === marks.textStyle);
        const attrs = { ...(old?.attrs ?? {}), [attr]: value };
        tr.removeMark(start, end, marks.textStyle);
        if (Object.values(attrs).some((v) => v !== null)) tr.addMark(start, end, marks.textStyle.create(attrs));
      });
    }
    dispatch(tr);
    return true;
  };
}

const LINK_TARGET = /^(https?:\/\/|mailto:)/i;

/** True for an address a slide link may hold: web and mail addresses only. */
export const isLinkTarget = (href: string) => LINK_TARGET.test(href.trim()) && href.trim().length <= 2000;

/** Links the selected text to `href`, or with null unlinks it; an empty selection changes nothing. */
export function setLink(href: string | null): Command {
  return (state, dispatch) => {
    const { from, to, empty } = state.selection;
    if (empty || (href !== null && !isLinkTarget(href))) return false;
    if (dispatch) {
      const tr = state.tr.removeMark(from, to, marks.link);
      dispatch(href === null ? tr : tr.addMark(from, to, marks.link.create({ href: href.trim() })));
    }
    return true;
  };
}

export function setAlign(align: TextAlign): Command {
  return (state, dispatch) => {
    if (!dispatch) return true;
    const tr = state.tr;
    const { from, to } = state.selection;
    state.doc.nodesBetween(from, to, (node, pos) => {
      if (node.type === nodes.paragraph) tr.setNodeMarkup(pos, undefined, { ...node.attrs, textAlign: align === "left" ? null : align });
    });
    dispatch(tr);
    return true;
  };
}

/** Wraps the selection in a list of that kind, or lifts it out when it is already in one. */
export function toggleList(kind: "bulletList" | "orderedList"): Command {
  return (state, dispatch) => {
    const { $from } = state.selection;
    for (let d = $from.depth; d > 0; d--) {
      if ($from.node(d).type === nodes[kind]) return liftListItem(nodes.listItem)(state, dispatch);
    }
    return wrapInList(nodes[kind])(state, dispatch);
  };
}

export function markActive(state: EditorState, type: MarkType): boolean {
  const { from, $from, to, empty } = state.selection;
  if (empty) return type.isInSet(state.storedMarks ?? $from.marks()) !== undefined;
  return state.doc.rangeHasMark(from, to, type);
}

export function editorPlugins(onEscape: () => void): Plugin[] {
  return [
    history(),
    keymap({
      "Mod-z": undo,
      "Mod-y": redo,
      "Shift-Mod-z": redo,
      "Mod-b": toggleSimpleMark("bold"),
      "Mod-i": toggleSimpleMark("italic"),
      "Mod-u": toggleSimpleMark("underline"),
      "Mod-Shift-x": toggleSimpleMark("strike"),
      "Mod-e": toggleSimpleMark("code"),
      Enter: splitListItem(nodes.listItem),
      "Shift-Enter": hardBreak,
      Tab: indentOrSpaces,
      "Shift-Tab": liftListItem(nodes.listItem),
      Escape: () => (onEscape(), true),
    }),
    keymap(baseKeymap),
  ];
}
