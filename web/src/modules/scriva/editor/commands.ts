// What the toolbar and the keyboard do to the document, and which of it applies at the
// cursor, so a button shows as pressed when its format is in effect.
import { baseKeymap, setBlockType, toggleMark, wrapIn } from "prosemirror-commands";
import { history, redo, undo } from "prosemirror-history";
import { keymap } from "prosemirror-keymap";
import type { MarkType, Node as ProseNode, NodeType } from "prosemirror-model";
import { liftListItem, sinkListItem, splitListItem, wrapInList } from "prosemirror-schema-list";
import { NodeSelection, TextSelection, type Command, type EditorState, type Plugin } from "prosemirror-state";
import { addColumnAfter, addRowAfter, deleteColumn, deleteRow, deleteTable, goToNextCell, mergeCells, splitCell, tableEditing, toggleHeaderRow } from "prosemirror-tables";
import { keptSpacesPlugins } from "./keptSpaces";
import { documentSchema as schema } from "./schema";

/** Inserts a table of `rows` × `cols` empty cells whose first row is a header row. */
function insertTable(rows: number, cols: number): Command {
  return (state, dispatch) => {
    const { table, table_row, table_header, table_cell, paragraph } = schema.nodes;
    const cell = (type: typeof table_cell) => type.createAndFill(null, paragraph.create())!;
    const made = table.create(null, Array.from({ length: rows }, (_, r) => table_row.create(null, Array.from({ length: cols }, () => cell(r === 0 ? table_header : table_cell)))));
    if (dispatch) {
      const tr = state.tr.replaceSelectionWith(made);
      // The cursor goes into the new table's first cell.
      let at = -1;
      tr.doc.nodesBetween(tr.mapping.map(state.selection.from, -1), tr.doc.content.size, (node, pos) => {
        if (at < 0 && node.type === table) at = pos;
        return at < 0;
      });
      if (at >= 0) tr.setSelection(TextSelection.near(tr.doc.resolve(at + 1)));
      dispatch(tr.scrollIntoView());
    }
    return true;
  };
}

/** The footnote the selection holds, if it is one. */
export function selectedFootnote(state: EditorState): ProseNode | null {
  const { selection } = state;
  return selection instanceof NodeSelection && selection.node.type === schema.nodes.footnote ? selection.node : null;
}

/** Puts a footnote with `text` at the cursor, or gives the selected footnote this text; an empty text removes a selected note. */
export function insertFootnote(text: string): Command {
  return (state, dispatch) => {
    const { $from } = state.selection;
    const replacing = selectedFootnote(state) !== null;
    if (!replacing && (!$from.parent.inlineContent || !$from.parent.type.contentMatch.matchType(schema.nodes.footnote))) return false;
    if (dispatch) {
      const clean = text.replace(/\s+/g, " ").trim();
      if (!clean && !replacing) return true;
      const tr = clean ? state.tr.replaceSelectionWith(schema.nodes.footnote.create(null, schema.text(clean)), false) : state.tr.deleteSelection();
      dispatch(tr.scrollIntoView());
    }
    return true;
  };
}

/** Starts a new page after the block at the cursor. */
const insertPageBreak: Command = (state, dispatch) => {
  if (dispatch) {
    const tr = state.tr.replaceSelectionWith(schema.nodes.page_break.create());
    // The typing goes on after the break, in the block there or in a new paragraph.
    let at = -1;
    tr.doc.nodesBetween(tr.mapping.map(state.selection.from, -1), tr.doc.content.size, (node, pos) => {
      if (at < 0 && node.type === schema.nodes.page_break) at = pos + node.nodeSize;
      return at < 0;
    });
    if (at >= 0) {
      if (!tr.doc.resolve(at).nodeAfter?.isTextblock) tr.insert(at, schema.nodes.paragraph.create());
      tr.setSelection(TextSelection.create(tr.doc, at + 1));
    }
    dispatch(tr.scrollIntoView());
  }
  return true;
};

export const FORMATS = {
  bold: toggleMark(schema.marks.strong),
  italic: toggleMark(schema.marks.em),
  underline: toggleMark(schema.marks.underline),
  strike: toggleMark(schema.marks.strike),
  paragraph: setBlockType(schema.nodes.paragraph),
  heading1: setBlockType(schema.nodes.heading, { level: 1 }),
  heading2: setBlockType(schema.nodes.heading, { level: 2 }),
  bulletList: wrapInList(schema.nodes.bullet_list),
  orderedList: wrapInList(schema.nodes.ordered_list),
  quote: wrapIn(schema.nodes.blockquote),
  table: insertTable(3, 3),
  pageBreak: insertPageBreak,
  addRow: addRowAfter,
  addColumn: addColumnAfter,
  deleteRow,
  deleteColumn,
  mergeCells,
  splitCell,
  headerRow: toggleHeaderRow,
  deleteTable,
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
    case "strike":
      return markActive(state, schema.marks.strike);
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
    tableEditing(),
    keymap({ Tab: goToNextCell(1), "Shift-Tab": goToNextCell(-1) }),
    history(),
    keymap({
      "Mod-z": undo,
      "Mod-y": redo,
      "Shift-Mod-z": redo,
      "Mod-b": FORMATS.bold,
      "Mod-i": FORMATS.italic,
      "Mod-u": FORMATS.underline,
      "Mod-Shift-x": FORMATS.strike,
      "Mod-Enter": insertPageBreak,
      Enter: splitListItem(schema.nodes.list_item),
      Tab: sinkListItem(schema.nodes.list_item),
      "Shift-Tab": liftListItem(schema.nodes.list_item),
    }),
    keymap(baseKeymap),
    ...keptSpacesPlugins,
  ];
}
