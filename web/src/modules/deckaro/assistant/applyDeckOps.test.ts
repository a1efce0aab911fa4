import { describe, expect, it } from "vitest";
import { commit, startHistory, undo } from "../editor/history";
import { newDeck } from "../model/layouts";
import { docText } from "../model/text";
import type { DeckDocument, SlideElement } from "../model/types";
import { applyDeckOps } from "./applyDeckOps";
import { distributeRects } from "../ops/arrange";
import { acceptDeckProposals, type DeckAccess } from "./DeckAssistant";
import { executeDeckTool } from "./executeDeckTool";
import { markdownToDeckDoc } from "./markdownToDeckDoc";
import type { DeckProposal } from "./proposals";

const box = (id: string, x: number, w: number, extra: object = {}): SlideElement => ({ id, layerId: "contenu", kind: "shape", shape: "rect", x, y: 100, w, h: 100, fill: null, stroke: null, ...extra });

function deck(): DeckDocument {
  const base = newDeck();
  const slide = base.slides[0];
  return { ...base, slides: [{ ...slide, id: "s1", elements: [box("a", 0, 100), box("b", 400, 200, { h: 50 }), box("c", 900, 100)] }, { ...slide, id: "s2", elements: [] }] };
}

const propose = (d: DeckDocument, name: string, input: object, earlier: DeckProposal[] = []) => executeDeckTool({ name: "x", deck: () => d, currentSlideId: () => null, selection: () => [] }, name, input, earlier).proposed!;
function titles(d: DeckDocument): string[] {
  return d.slides.map((s) => {
    const title = s.elements.find((e) => e.kind === "text" && e.role === "title");
    return title?.kind === "text" ? docText(title.doc) : "";
  });
}

describe("accepted deck proposals", () => {
  it("adds slides after the slide named, first, or last when that slide is gone, with their title and body", () => {
    const d = deck();
    const first = propose(d, "add_slide", { after: 0, title: "Tête", layout: "title" });
    const afterFirst = propose(d, "add_slide", { after: 1, title: "Milieu", body: "- un\n- deux" });
    const out = applyDeckOps(d, [first, afterFirst]);
    expect(out.slides.map((s) => s.id).slice(1)).toEqual(["s1", out.slides[2].id, "s2"]);
    expect(titles(out).slice(0, 3)).toEqual(["Tête", "", "Milieu"]);
    const body = out.slides[2].elements.find((e) => e.kind === "text" && e.role === "body");
    expect(body?.kind === "text" && docText(body.doc)).toBe("un\ndeux");
    const orphan = applyDeckOps(d, [propose(d, "delete_slide", { slide: 1 }), afterFirst]);
    expect(orphan.slides.map((s) => s.id)[0]).toBe("s2");
    expect(titles(orphan)[1]).toBe("Milieu");
  });

  it("skips the proposals of a slide an earlier proposal deleted", () => {
    const d = deck();
    const gone = applyDeckOps(d, [propose(d, "delete_slide", { slide: 2 }), propose(d, "set_notes", { slide: 2, notes: "perdu" }), propose(d, "set_notes", { slide: 1, notes: "gardé" })]);
    expect(gone.slides.map((s) => [s.id, s.notes])).toEqual([["s1", "gardé"]]);
  });

  it("arranges boxes: equal gaps over the slide, same size around their centres, alignment to the slide for one box", () => {
    const d = deck();
    const spread = applyDeckOps(d, [propose(d, "arrange", { slide: 1, objects: ["a", "b", "c"], action: "distribute_horizontal" })]);
    expect(spread.slides[0].elements.map((e) => e.kind !== "line" && e.x)).toEqual([220, 540, 960]);
    const same = applyDeckOps(d, [propose(d, "arrange", { slide: 1, objects: ["a", "b"], action: "same_size" })]);
    expect(same.slides[0].elements.slice(0, 2)).toMatchObject([{ x: -50, y: 100, w: 200, h: 100 }, { x: 400, y: 75, w: 200, h: 100 }]);
    const right = applyDeckOps(d, [propose(d, "arrange", { slide: 1, objects: ["c"], action: "align_right" })]);
    expect(right.slides[0].elements[2]).toMatchObject({ x: 1180 });
    expect(distributeRects([{ id: "a", x: 0, y: 0, w: 700, h: 1 }, { id: "b", x: 0, y: 0, w: 700, h: 1 }], "horizontal", { x: 0, y: 0, w: 1280, h: 720 }).gap).toBeLessThan(0);
  });

  it("applies all proposals as one change, undone at once, and nothing when the deck moved meanwhile", () => {
    const d = deck();
    let history = startHistory(d);
    const access = (): DeckAccess => ({ name: "x", deck: history.current, currentSlideId: "s1", selection: [], commit: (next) => (history = commit(history, next)) });
    const proposals: DeckProposal[] = [];
    for (const [name, input] of [["set_notes", { slide: 1, notes: "n" }], ["add_shape", { slide: 2, shape: "text", x: 0, y: 0, width: 10, height: 10, text: "t" }], ["delete_objects", { slide: 1, objects: ["a"] }]] as const) {
      proposals.push(propose(d, name, input, proposals));
    }
    expect(acceptDeckProposals(access(), proposals, d, "modifiée")).toBeNull();
    expect(history.current.slides[0]).toMatchObject({ notes: "n" });
    expect(history.current.slides[0].elements.map((e) => e.id)).toEqual(["b", "c"]);
    expect(history.current.slides[1].elements).toHaveLength(1);
    history = undo(history);
    expect(history.current).toBe(d);

    history = commit(history, { ...d, slides: d.slides.map((s) => ({ ...s, notes: "à la main" })) });
    const moved = history.current;
    expect(acceptDeckProposals(access(), proposals, d, "modifiée")).toBe("modifiée");
    expect(history.current).toBe(moved);
  });
});

describe("Markdown on a slide", () => {
  it("keeps paragraphs and lists, makes headings bold, unwraps quotes, splits code and tables into lines", () => {
    const doc = markdownToDeckDoc(["## Cap", "> cité", "", "1. un", "", "```", "x = 1", "", "```", "| A | B |", "|---|---|", "|  |  |", "", "---"].join("\n"));
    expect(doc.content).toEqual([
      { type: "paragraph", content: [{ type: "text", text: "Cap", marks: [{ type: "bold" }] }] },
      { type: "paragraph", content: [{ type: "text", text: "cité" }] },
      { type: "orderedList", content: [{ type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "un" }] }] }] },
      { type: "paragraph", content: [{ type: "text", text: "x = 1", marks: [{ type: "code" }] }] },
      { type: "paragraph" },
      { type: "paragraph", content: [{ type: "text", text: "A  |  B" }] },
      { type: "paragraph", content: [{ type: "text", text: "  |  " }] },
    ]);
    expect(markdownToDeckDoc("---")).toEqual({ type: "doc", content: [{ type: "paragraph" }] });
  });
});
