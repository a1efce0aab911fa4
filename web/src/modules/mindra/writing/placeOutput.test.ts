import { describe, expect, it } from "vitest";
import { history, undo } from "prosemirror-history";
import { schema } from "prosemirror-schema-basic";
import { EditorState, TextSelection, type Transaction } from "prosemirror-state";
import { placeAnswer, selectedText } from "./placeOutput";

const doc = schema.node("doc", null, [schema.node("paragraph", null, [schema.text("Un avant.")]), schema.node("paragraph", null, [schema.text("Le texte choisi ici.")]), schema.node("paragraph", null, [schema.text("Un après.")])]);

/** A state whose selection covers "texte choisi" in the second paragraph, after some typing. */
function selected() {
  let state = EditorState.create({ doc, plugins: [history()] });
  state = state.apply(state.tr.insertText("!", 10)); // typed just before: its own undo step
  const start = 13 + "Le ".length; // the second paragraph opens at 12
  return state.apply(state.tr.setSelection(TextSelection.create(state.doc, start, start + "texte choisi".length)));
}

const texts = (state: EditorState) => state.doc.children.map((node) => node.textContent);

function undone(state: EditorState): EditorState {
  let result = state;
  undo(state, (tr: Transaction) => (result = state.apply(tr)));
  return result;
}

describe("placing a writing task's answer", () => {
  it("sends the selected words", () => {
    expect(selectedText(selected()).text).toBe("texte choisi");
  });

  it("replaces the selection inline, and one undo gives the text back", () => {
    const state = selected();
    const { from, to } = selectedText(state);
    const after = state.apply(placeAnswer(state, state.doc, { from, to }, "  passage retenu \n", "replace")!);
    expect(texts(after)).toEqual(["Un avant.!", "Le passage retenu ici.", "Un après."]);
    expect(texts(undone(after))).toEqual(texts(state));
  });

  it("inserts paragraphs after the selection's block, line breaks kept", () => {
    const state = selected();
    const { from, to } = selectedText(state);
    const after = state.apply(placeAnswer(state, state.doc, { from, to }, "Premier point\nsuite\n\nSecond point", "insert")!);
    expect(texts(after)).toEqual(["Un avant.!", "Le texte choisi ici.", "Premier pointsuite", "Second point", "Un après."]);
    expect(after.doc.child(2).childCount).toBe(3);
    expect(texts(undone(after))).toEqual(texts(state));
  });

  it("places nothing when the document changed since the request or the answer is blank", () => {
    const state = selected();
    const { from, to } = selectedText(state);
    const moved = state.apply(state.tr.insertText("x", 1));
    expect(placeAnswer(moved, state.doc, { from, to }, "réponse", "replace")).toBeNull();
    expect(placeAnswer(state, state.doc, { from, to }, " \n\n ", "insert")).toBeNull();
  });
});
