import { describe, expect, it } from "vitest";
import type { Node as ProseNode } from "prosemirror-model";
import { EditorState, TextSelection, type Plugin } from "prosemirror-state";
import type { DecorationSet } from "prosemirror-view";
import { keepsSpaces, keptSpacesPlugins, withFocus } from "./keptSpaces";
import { documentSchema as schema } from "./schema";

const paragraph = (...texts: (string | ProseNode)[]) => schema.node("paragraph", null, texts.map((text) => (typeof text === "string" ? schema.text(text) : text)));
const bold = (text: string) => schema.text(text, [schema.marks.strong.create()]);
const image = schema.node("image", { src: "data:image/png;base64,AA==" });

/** The texts of the blocks drawn with kept spaces. */
function keptBlocks(state: EditorState): string[] {
  const found = keptSpacesPlugins.flatMap((plugin: Plugin) => (plugin.props.decorations!.call(plugin, state) as DecorationSet).find());
  return [...new Set(found.map((deco) => state.doc.nodeAt(deco.from)!.textContent))];
}

describe("blocks drawn with kept spaces", () => {
  it.each([
    ["single spaces between words", paragraph("un deux trois"), false],
    ["an empty block", paragraph(), false],
    ["non-breaking spaces", paragraph("Bonjour\u00a0! «\u00a0oui\u00a0»"), false],
    ["single spaces across marks", paragraph("un ", bold("deux"), " trois"), false],
    ["a leading space", paragraph(" un"), true],
    ["a trailing space", paragraph("un "), true],
    ["two spaces", paragraph("un  deux"), true],
    ["two spaces across marks", paragraph("un ", bold(" deux")), true],
    ["a tab", paragraph("un\tdeux"), true],
    ["an image", paragraph("un ", image, " deux"), true],
    ["code", schema.node("code_block", null, [schema.text("x = 1")]), true],
  ])("%s: %s", (_case, block, kept) => {
    expect(keepsSpaces(block)).toBe(kept);
  });

  it("follows the text through edits, and marks the block under the selection once focused", () => {
    const doc = schema.node("doc", null, [paragraph("premier bloc"), paragraph("deuxième  bloc"), paragraph("troisième bloc")]);
    let state = EditorState.create({ doc, plugins: [...keptSpacesPlugins] });
    expect(keptBlocks(state)).toEqual(["deuxième  bloc"]);
    // The selection starts in the first block.
    state = withFocus(state);
    expect(keptBlocks(state).sort()).toEqual(["deuxième  bloc", "premier bloc"]);
    const inThird = state.doc.child(0).nodeSize + state.doc.child(1).nodeSize + 3;
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, inThird)));
    expect(keptBlocks(state).sort()).toEqual(["deuxième  bloc", "troisième bloc"]);

    // A trailing space typed, the double space taken out, a block split and two joined.
    const endOfFirst = state.doc.child(0).nodeSize - 1;
    state = state.apply(state.tr.insertText(" ", endOfFirst));
    const secondStart = state.doc.child(0).nodeSize + 1;
    state = state.apply(state.tr.delete(secondStart + 8, secondStart + 9));
    state = state.apply(state.tr.split(secondStart + 3).insertText("  ", secondStart));
    const fourthStart = state.doc.child(0).nodeSize + state.doc.child(1).nodeSize + state.doc.child(2).nodeSize;
    state = state.apply(state.tr.join(fourthStart));
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, state.doc.child(0).nodeSize + 2)));
    const texts = [...Array(state.doc.childCount).keys()].map((index) => state.doc.child(index).textContent);
    expect(texts).toEqual(["premier bloc ", "  deu", "xième bloctroisième bloc"]);
    expect(keptBlocks(state).sort()).toEqual(["  deu", "premier bloc "]);
    // As a fresh look at the same text finds them.
    expect(keptBlocks(withFocus(EditorState.create({ doc: state.doc, selection: state.selection, plugins: [...keptSpacesPlugins] }))).sort()).toEqual(keptBlocks(state).sort());
  });
});
