import { describe, expect, it } from "vitest";
import { collectionEdges, forceLayout, mostLinked, neighbourhoodGraph } from "./graph";
import type { NoteLinkPair, NoteNeighbor } from "./api";

const link = (from: string, to: string): NoteLinkPair => ({ source_note_id: from, target_note_id: to });

describe("the neighbourhood graph", () => {
  const neighbours: NoteNeighbor[] = [
    { note_id: "b", title: "B", depth: 1, direction: "outgoing" },
    { note_id: "c", title: "C", depth: 1, direction: "incoming" },
    { note_id: "d", title: "D", depth: 2, direction: "outgoing" },
  ];

  it("draws the first ring from the open note in the link's direction and joins the second ring through the collection's links", () => {
    const graph = neighbourhoodGraph({ id: "a", title: "A" }, neighbours, [link("b", "d"), link("b", "d"), link("a", "b"), link("x", "d")]);
    expect(graph.nodes.map((n) => [n.id, n.depth])).toEqual([
      ["a", 0],
      ["b", 1],
      ["c", 1],
      ["d", 2],
    ]);
    expect(graph.edges).toEqual([
      { from: "a", to: "b" },
      { from: "c", to: "a" },
      { from: "b", to: "d" },
    ]);
  });

  it("leaves the second ring unjoined while the links are not loaded", () => {
    expect(neighbourhoodGraph({ id: "a", title: "A" }, neighbours, null).edges).toHaveLength(2);
  });
});

describe("the collection graph", () => {
  const shown = new Set(["a", "b", "c", "d"]);

  it("draws each link once per direction, leaves self-links and hidden notes out", () => {
    expect(collectionEdges(shown, [link("a", "b"), link("a", "b"), link("b", "a"), link("c", "c"), link("a", "z")], [], false)).toEqual([
      { from: "a", to: "b" },
      { from: "b", to: "a" },
    ]);
  });

  it("joins notes sharing a tag, case aside, unless a link already joins them", () => {
    const tags = [
      ["a", "Projet"],
      ["b", "projet"],
      ["c", "PROJET"],
      ["d", "autre"],
    ] as const;
    expect(collectionEdges(shown, [link("b", "a")], tags, true)).toEqual([
      { from: "b", to: "a" },
      { from: "a", to: "c", tag: true },
      { from: "b", to: "c", tag: true },
    ]);
  });

  it("keeps the most linked notes of a large collection, and lays the same input out the same way", () => {
    const notes = ["a", "b", "c", "d"].map((id) => ({ id, title: id }));
    const links = [link("a", "c"), link("b", "c"), link("c", "d")];
    expect(mostLinked(notes, links, 2).map((n) => n.id)).toEqual(["c", "a"]);
    const edges = collectionEdges(shown, links, [], false);
    const first = forceLayout(notes, edges, 400);
    expect(forceLayout(notes, edges, 400)).toEqual(first);
    for (const node of first) expect(Math.abs(node.x) <= 200 && Math.abs(node.y) <= 200).toBe(true);
  });
});
