// Which blocks of the text are drawn with their spaces kept as typed. WebKit lays out text
// whose spaces are kept several times slower than text whose spaces fold, and an editor keeps
// them. A block whose text shows the same either way (single spaces between words, none at its
// ends) is drawn with folded spaces; the others are marked as keeping them, and so are the
// blocks under the selection while the text has the focus, where the browser's own typing must
// see kept spaces to insert a plain space rather than a non-breaking one.
import { Plugin, PluginKey, type EditorState } from "prosemirror-state";
import type { Node as ProseNode } from "prosemirror-model";
import type { Transaction } from "prosemirror-state";
import { Decoration, DecorationSet } from "prosemirror-view";

/** The class of a block drawn with its spaces kept (page.css). */
export const KEEPS_SPACES = "keeps-spaces";

/** Two spaces in a row, or a space the page would fold otherwise (tab, line and page breaks). */
const FOLDED_APART = / {2}|[\t\n\v\f\r]/;

/**
 * Whether a text block would show differently with its spaces folded: a space at either end,
 * two in a row (also across marks), any other foldable space, or anything but text inside.
 */
export function keepsSpaces(block: ProseNode): boolean {
  if (block.type.spec.code) return true;
  // The start of the block counts as a space before it: a leading space would fold away.
  let spaceBefore = true;
  for (let index = 0; index < block.childCount; index++) {
    const child = block.child(index);
    if (!child.isText) return true;
    const text = child.text!;
    if (FOLDED_APART.test(text) || (spaceBefore && text.startsWith(" "))) return true;
    spaceBefore = text.endsWith(" ");
  }
  return block.childCount > 0 && spaceBefore;
}

const marked = (block: ProseNode, pos: number) => Decoration.node(pos, pos + block.nodeSize, { class: KEEPS_SPACES });

/** Calls `each` with every text block that overlaps from–to, and its position. */
function eachTextblock(doc: ProseNode, from: number, to: number, each: (block: ProseNode, pos: number) => void): void {
  doc.nodesBetween(from, to, (node, pos) => {
    if (!node.isTextblock) return true;
    each(node, pos);
    return false;
  });
}

function keptIn(doc: ProseNode): DecorationSet {
  const found: Decoration[] = [];
  eachTextblock(doc, 0, doc.content.size, (block, pos) => keepsSpaces(block) && found.push(marked(block, pos)));
  return DecorationSet.create(doc, found);
}

/** The marks carried through `tr`, each text block it touched looked at again. */
function keptAfter(tr: Transaction, before: DecorationSet): DecorationSet {
  let kept = before.map(tr.mapping, tr.doc);
  const touched: [number, number][] = [];
  tr.mapping.maps.forEach((map, index) => {
    const after = tr.mapping.slice(index + 1);
    map.forEach((_oldStart, _oldEnd, start, end) => touched.push([after.map(start, -1), after.map(end, 1)]));
  });
  for (const [from, to] of touched) {
    eachTextblock(tr.doc, Math.max(0, from), Math.min(to, tr.doc.content.size), (block, pos) => {
      const end = pos + block.nodeSize;
      // Marks carried over a split or a join may no longer fit the block: replaced, not kept.
      kept = kept.remove(kept.find(pos, end).filter((deco) => deco.from < end && deco.to > pos));
      if (keepsSpaces(block)) kept = kept.add(tr.doc, [marked(block, pos)]);
    });
  }
  return kept;
}

const keptKey = new PluginKey<DecorationSet>("keptSpaces");

/** The blocks whose text needs its spaces kept, followed through every change of the text. */
const byText = new Plugin<DecorationSet>({
  key: keptKey,
  state: {
    init: (_config, state) => keptIn(state.doc),
    apply: (tr, kept) => (tr.docChanged ? keptAfter(tr, kept) : kept),
  },
  props: { decorations: (state) => keptKey.getState(state) },
});

const focusKey = new PluginKey<boolean>("keptSpacesFocus");

/**
 * The blocks under the selection while the text has the focus, the only time the user types
 * into it: an editor opened without the focus draws every block that can fold folded.
 */
const bySelection = new Plugin<boolean>({
  key: focusKey,
  state: {
    init: () => false,
    apply: (tr, focused) => (tr.getMeta(focusKey) as boolean | undefined) ?? focused,
  },
  props: {
    decorations(state) {
      if (!focusKey.getState(state)) return DecorationSet.empty;
      const found: Decoration[] = [];
      eachTextblock(state.doc, state.selection.from, state.selection.to, (block, pos) => found.push(marked(block, pos)));
      return DecorationSet.create(state.doc, found);
    },
    handleDOMEvents: {
      // Told before any key reaches the text: the block under the caret keeps its spaces first.
      focus: (view) => void view.dispatch(view.state.tr.setMeta(focusKey, true)),
      blur: (view) => void view.dispatch(view.state.tr.setMeta(focusKey, false)),
    },
  },
});

/** Marks a state as having the focus, as the view's focus event does. */
export const withFocus = (state: EditorState): EditorState => state.apply(state.tr.setMeta(focusKey, true));

export const keptSpacesPlugins = [byText, bySelection] as const;
