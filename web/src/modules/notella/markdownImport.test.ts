import { describe, expect, it } from "vitest";
import { importMarkdownFiles, readMarkdownFile, type ImportServices } from "./markdownImport";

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

describe("the import of Markdown files", () => {
  it("creates every note and adds the aliases before any text is saved, and reports what it skipped", async () => {
    const files: Record<string, string> = {
      "/d/A.md": "---\naliases: [Alpha, Beta]\n---\nVoir [[B]] et [[Gamma]]",
      "/d/B.md": "[[Alpha]]",
      "/d/C.md": "---\naliases: Gamma\n---\n",
      "/d/notes.txt": "pas du markdown",
      "/d/secret.md": "refusé",
      "/d/latin1.md": "illisible",
    };
    const calls: string[] = [];
    let next = 0;
    const services: ImportServices = {
      grant: async (path) => {
        if (path === "/d/secret.md") throw { kind: "InvalidInput", message: "VARELIX ne peut pas ouvrir un fichier de cet emplacement" };
      },
      read: async (path) => {
        if (path === "/d/latin1.md") throw { kind: "Io", message: "le contenu n'est pas du texte UTF-8" };
        return files[path];
      },
      create: async (title) => {
        calls.push(`create ${title}`);
        return { id: `n${next++}` };
      },
      // "Beta" is held by another note already.
      addAlias: async (noteId, alias) => {
        calls.push(`alias ${noteId} ${alias}`);
        return { note_id: alias === "Beta" ? "other" : noteId };
      },
      setText: async (noteId, markdown) => {
        calls.push(`text ${noteId} ${markdown}`);
      },
    };
    const stages: string[] = [];
    const report = await importMarkdownFiles(Object.keys(files), services, (stage, done, total) => stages.push(`${stage} ${done}/${total}`));

    expect(calls).toEqual(["create A", "create B", "create C", "alias n0 Alpha", "alias n0 Beta", "alias n2 Gamma", "text n0 Voir [[B]] et [[Gamma]]", "text n1 [[Alpha]]"]);
    expect(report).toEqual({
      imported: 3,
      aliases: 2,
      skipped: [
        { name: "notes.txt", reason: "notMarkdown", detail: "" },
        { name: "secret.md", reason: "refused", detail: "VARELIX ne peut pas ouvrir un fichier de cet emplacement" },
        { name: "latin1.md", reason: "unreadable", detail: "le contenu n'est pas du texte UTF-8" },
      ],
    });
    expect(stages.at(0)).toBe("notes 0/6");
    expect(stages.at(-1)).toBe("links 3/3");
  });
});
