import { describe, expect, it, vi } from "vitest";
import { makeDocument } from "../../../test/factory";
import { audienceOf, deriveDocument, derivedTitle, familyNotes, type DeriveDeps } from "./derive";
import { UnsavedChanges } from "./versions";

function deps(over: Partial<DeriveDeps> = {}): DeriveDeps {
  return {
    flush: async () => true,
    getDocument: async (id) => makeDocument({ id, title: "Rapport", content_json: '{"type":"doc"}', content_text: "texte" }),
    createDocument: vi.fn(async (input) => makeDocument({ id: "new", title: input.title })),
    recordLineage: vi.fn(async () => null),
    ...over,
  };
}

describe("deriving a document", () => {
  it("copies the saved origin under a new title and records where it came from", async () => {
    const all = deps();
    const derived = await deriveDocument(all, "origin", "Comité");
    expect(all.createDocument).toHaveBeenCalledWith({ title: "Rapport — Comité", content_json: '{"type":"doc"}', content_text: "texte" });
    expect(all.recordLineage).toHaveBeenCalledWith({ kind: "scriva", documentId: "new", originId: "origin", audience: "Comité" });
    expect(derived.lineageFailure).toBeNull();
  });

  it("creates nothing when the edits of the origin cannot be saved", async () => {
    const all = deps({ flush: async () => false });
    await expect(deriveDocument(all, "origin", "Comité")).rejects.toBeInstanceOf(UnsavedChanges);
    expect(all.createDocument).not.toHaveBeenCalled();
  });

  it("reports a lost origin link instead of hiding it", async () => {
    const failure = { kind: "Db", message: "disk" };
    const derived = await deriveDocument(deps({ recordLineage: async () => Promise.reject(failure) }), "origin", "Comité");
    expect(derived).toMatchObject({ document: { id: "new" }, lineageFailure: failure });
  });

  it.each([
    ["  Comité  ", "Comité"],
    ["   ", null],
    ["é".repeat(200), "é".repeat(200)],
    ["é".repeat(201), null],
  ])("takes the audience %j as %j", (typed, want) => {
    expect(audienceOf(typed)).toBe(want);
  });

  it("keeps a derived title within 500 bytes", () => {
    expect(new TextEncoder().encode(derivedTitle("é".repeat(249), "Comité")).length).toBeLessThanOrEqual(500);
  });

  it("notes the origin only when both documents are listed", () => {
    const documents = [makeDocument({ id: "a", title: "Rapport" }), makeDocument({ id: "b" })];
    const notes = familyNotes(
      [
        { document_id: "b", origin_id: "a", audience: "Comité", created_at: 1 },
        { document_id: "c", origin_id: "a", audience: "Presse", created_at: 2 },
        { document_id: "b2", origin_id: "gone", audience: "X", created_at: 3 },
      ],
      documents,
    );
    expect([...notes]).toEqual([["b", { originTitle: "Rapport", audience: "Comité" }]]);
  });
});
