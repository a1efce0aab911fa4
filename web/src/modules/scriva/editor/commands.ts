// What the toolbar and the keyboard do to the document, and which of it applies at the
// cursor, so a button shows as pressed when its format is in effect.
import { baseKeymap, setBlockType, toggleMark, wrapIn } from "prosemirror-commands";
import { history, redo, undo } from "prosemirror-history";
import { keymap } from "prosemirror-keymap";
import type { MarkType, NodeType } from "prosemirror-model";
import { liftListItem, sinkListItem, splitListItem, wrapInList } from "prosemirror-schema-list";
import type { Command, EditorState, Plugin } from "prosemirror-state";
import { keptSpacesPlugins } from "./keptSpaces";
import { documentSchema as schema } from "./schema";

export const FORMATS = {
  bold: toggleMark(schema.marks.strong),
  italic: toggleMark(schema.marks.em),
  underline: toggleMark(schema.marks.underline),
  paragraph: setBlockType(schema.nodes.paragraph),
  heading1: setBlockType(schema.nodes.heading, { level: 1 }),
  heading2: setBlockType(schema.nodes.heading, { level: 2 }),
  bulletList: wrapInList(schema.nodes.bullet_list),
  orderedList: wrapInList(schema.nodes.ordered_list),
  quote: wrapIn(schema.nodes.blockquote),
  undo,
  redo,
} as const satisfies Record<string, Command>;

export type FormatName = keyof typeof FORMATS;

export function markActive(state: EditorState, type: MarkType): boolean {
  const { from, $from, to, empty } = state.selection;
  if (empty) return type.isInSet(state.storedMarks ?? $from.marks()) !== undefined;
  return state.doc.rangeHasMark(from, to, type);
}

export function blockActive(state: EditorState, type: NodeType, attrs: Record<string, unknown> = {}): boolean {
  const { $from } = state.selection;
  const parent = $from.parent;
  return parent.type === type && Object.entries(attrs).every(([key, value]) => parent.attrs[key] === value);
}

/** Whether a toolbar format is in effect at the cursor (commands without a state say no). */
export function formatActive(state: EditorState, name: FormatName): boolean {
  switch (name) {
    case "bold":
      return markActive(state, schema.marks.strong);
    case "italic":
      return markActive(state, schema.marks.em);
    case "underline":
      return markActive(state, schema.marks.underline);
    case "heading1":
      return blockActive(state, schema.nodes.heading, { level: 1 });
    case "heading2":
      return blockActive(state, schema.nodes.heading, { level: 2 });
    default:
      return false;
  }
}

/** Inserts an inline image at the cursor, replacing the selection. */
export function insertImage(src: string, alt: string | null): Command {
  return (state, dispatch) => {
    if (dispatch) dispatch(state.tr.replaceSelectionWith(schema.nodes.image.create({ src, alt })).scrollIntoView());
    return true;
  };
}

export function editorPlugins(): Plugin[] {
  return [
    history(),
    keymap({
      "Mod-z": undo,
      "Mod-y": redo,
      "Shift-Mod-z": redo,
      "Mod-b": FORMATS.bold,
      "Mod-i": FORMATS.italic,
      "Mod-u": FORMATS.underline,
      Enter: splitListItem(schema.nodes.list_item),
      Tab: sinkListItem(schema.nodes.list_item),
      "Shift-Tab": liftListItem(schema.nodes.list_item),
    }),
    keymap(baseKeymap),
    ...keptSpacesPlugins,
  ];
}
