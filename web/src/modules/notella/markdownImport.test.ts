import { describe, expect, it } from "vitest";
import { importMarkdownFolder, readMarkdownFile, type ImportServices } from "./markdownImport";

describe("a Markdown file read as a note", () => {
  it.each([
    ["no front matter", "Plan.md", "# Plan\n[[Budget]]", { title: "Plan", aliases: [], body: "# Plan\n[[Budget]]" }],
    ["a list of aliases and a title", "x.md", "---\ntitle: Plan d'action\naliases:\n  - PA\n  - Le plan\n---\nTexte", { title: "Plan d'action", aliases: ["PA", "Le plan"], body: "Texte" }],
    ["a flow list, a single alias, repeats dropped", "Notes.markdown", "---\naliases: [ADR, 2027]\nalias: ADR\n---\n\nCorps", { title: "Notes", aliases: ["ADR", "2027"], body: "\nCorps" }],
    ["a byte-order mark and CRLF", "Win.md", "\uFEFF---\r\naliases: W\r\n---\r\nLigne", { title: "Win", aliases: ["W"], body: "Ligne" }],
    ["front matter that is no mapping stays text", "Liste.md", "---\n- a\n- b\n---\nFin", { title: "Liste", aliases: [], body: "---\n- a\n- b\n---\nFin" }],
    ["broken YAML stays text", "Cassé.md", "---\naliases: [a\n---\nFin", { title: "Cassé", aliases: [], body: "---\naliases: [a\n---\nFin" }],
  ])("%s", (_case, name, text, note) => {
    expect(readMarkdownFile(name, text)).toEqual(note);
  });
});

describe("the import of a Markdown folder", () => {
  it("creates every note and adds the aliases before any text is saved, and reports what it skipped", async () => {
    const calls: string[] = [];
    let next = 0;
    const services: ImportServices = {
      readFolder: async (folder) => {
        calls.push(`read ${folder}`);
        return {
          files: [
            { path: "A.md", text: "---\naliases: [Alpha, Beta]\n---\nVoir [[B]] et [[Gamma]]" },
            { path: "sous-dossier/B.md", text: "[[Alpha]]" },
            { path: "C.md", text: "---\naliases: Gamma\n---\n" },
            { path: "D.md", text: "---\ntitle: '   '\n---\nsans titre" },
          ],
          skipped: [
            { path: "notes.txt", reason: "not_markdown" },
            { path: "lien.md", reason: "link" },
          ],
        };
      },
      create: async (title) => {
        calls.push(`create ${title}`);
        if (title === "D") throw { kind: "InvalidInput", message: "title must not be empty" };
        return { id: `n${next++}` };
      },
      // "Beta" is held by another note already.
      addAlias: async (noteId, alias) => {
        calls.push(`alias ${noteId} ${alias}`);
        return { note_id: alias === "Beta" ? "other" : noteId };
      },
      setText: async (noteId, markdown) => {
        calls.push(`text ${noteId} ${markdown}`);
        if (noteId === "n1") throw { kind: "DatabaseError", message: "disk full" };
      },
    };
    const stages: string[] = [];
    const report = await importMarkdownFolder("/d", services, (stage, done, total) => stages.push(`${stage} ${done}/${total}`));

    expect(calls).toEqual(["read /d", "create A", "create B", "create C", "create D", "alias n0 Alpha", "alias n0 Beta", "alias n2 Gamma", "text n0 Voir [[B]] et [[Gamma]]", "text n1 [[Alpha]]"]);
    expect(report).toEqual({
      imported: 3,
      aliases: 2,
      skipped: [
        { name: "notes.txt", reason: "notMarkdown", detail: "" },
        { name: "lien.md", reason: "link", detail: "" },
        { name: "D.md", reason: "refusedNote", detail: "title must not be empty" },
        { name: "sous-dossier/B.md", reason: "refusedText", detail: "disk full" },
      ],
    });
    expect(stages.at(0)).toBe("notes 0/4");
    expect(stages.at(-1)).toBe("links 3/3");
  });
});
