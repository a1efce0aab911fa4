import { beforeEach, describe, expect, it } from "vitest";
import { makePdfBytes } from "../../test/factory";
import { pdfAssistantSurface as surface } from "./assistantSurface";
import { openFiles } from "./engine/openFiles";
import { pageState, replaceDocument, undo } from "./store";

describe("what the assistant works on", () => {
  beforeEach(async () => {
    replaceDocument(await openFiles([{ name: "note.pdf", bytes: await makePdfBytes([["Premier paragraphe", "suite"], ["Page deux"]]) }]));
  });

  it("reads the pages' text and size", async () => {
    expect(surface.documentName()).toBe("note");
    expect(surface.pageCount()).toBe(2);
    expect(surface.currentPage()).toBe(1);
    expect(surface.pageSize(2)).toEqual({ width: 300, height: 400 });
    expect(await surface.pageText(1)).toBe("Premier paragraphe\nsuite");
    expect(await surface.pageText(3)).toBe("");
  });

  it("adds through the page's rule as one change, and never lets a caller choose which operators a correction erases", () => {
    const kept = surface.addAdditions(1, [
      { kind: "highlight", x: 10, y: 10, w: 50, h: 12, color: "#FFE600" },
      { kind: "replace", x: 20, y: 31, w: 100, h: 12, text: "Nouveau", from: "Premier paragraphe", ops: [0, 1], opCount: 2 },
      { kind: "cover", x: 1, y: 1, w: -5, h: 4 },
    ]);
    expect(kept).toBe(2);
    const additions = pageState().doc!.pages[0].additions;
    expect(additions).toMatchObject([{ kind: "highlight", color: "#ffe600" }, { kind: "replace", ops: null }]);
    undo();
    expect(pageState().doc!.pages[0].additions).toEqual([]);
  });
});
