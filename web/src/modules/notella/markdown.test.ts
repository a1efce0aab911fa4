import { describe, expect, it } from "vitest";
import { applyCompletion, completionQuery, completions, linkIndex, markdownToText, resolveTarget, snippetParts, wikilinkAt, wikilinks, type LinkName } from "./markdown";

describe("wikilinks, read as the back end stores them", () => {
  // The left column is the Markdown exactly; the right, the targets in order.
  const cases: [string, string[]][] = [
    ["See [[Alpha]] and [[beta|the second note]].", ["Alpha", "beta"]],
    ["[[  Alpha  ]]", ["Alpha"]],
    ["[[   ]] or [[|label]] or [[ |label]]", []],
    ["[[a]b]]", []],
    ["[[[Alpha]]]", ["Alpha"]],
    ["[[x [[y]] z]]", ["y"]],
    ["[[Alpha]] [[Alpha]] [[Alpha]]", ["Alpha", "Alpha", "Alpha"]],
    ["[[two\nlines]]", ["two\nlines"]],
    ["[[\u00a0Réunion\u3000]]", ["Réunion"]],
    ["no double brackets [here]", []],
  ];
  it.each(cases)("%j gives %j", (markdown, targets) => {
    expect(wikilinks(markdown).map((link) => link.target)).toEqual(targets);
  });

  it("finds the link under an offset, inside its brackets only", () => {
    const text = "go [[Alpha|a]] now";
    expect(wikilinkAt(text, 6)?.target).toBe("Alpha");
    expect(wikilinkAt(text, 3)).toBeNull();
    expect(wikilinkAt(text, 14)).toBeNull();
  });
});

describe("the plain text indexed for search", () => {
  it("drops the Markdown marks, reads a wikilink as its label and a link as its text", () => {
    const markdown = "# Réunion\n\n- [ ] voir **Alice** et [[Bob|le chef]]\n> cité [doc](https://x.y) et `code`\n```\nfence\n```\n1. fin de _phrase_";
    expect(markdownToText(markdown)).toBe("Réunion\n\nvoir Alice et le chef\ncité doc et code\nfence\nfin de phrase");
  });

  it("keeps snake_case words and plain asterisks inside words", () => {
    expect(markdownToText("snake_case_word and 2*3*4")).toBe("snake_case_word and 2*3*4");
  });
});

describe("the [[ completion", () => {
  it("starts after [[ and stops at a closed link, a bar or a line break", () => {
    expect(completionQuery("see [[Alp", 9)).toEqual({ start: 6, query: "Alp" });
    expect(completionQuery("see [[Alpha]] x", 15)).toBeNull();
    expect(completionQuery("see [[Alpha|lab", 15)).toBeNull();
    expect(completionQuery("see [[Al\npha", 12)).toBeNull();
    expect(completionQuery("no link", 7)).toBeNull();
  });

  it("puts the name in and closes the link once", () => {
    expect(applyCompletion("see [[Alp and", 9, { start: 6, query: "Alp" }, "Alpha")).toEqual({ text: "see [[Alpha]] and", caret: 13 });
    expect(applyCompletion("see [[Alp]] and", 9, { start: 6, query: "Alp" }, "Alpha")).toEqual({ text: "see [[Alpha]] and", caret: 13 });
  });

  const names: LinkName[] = [
    { name: "Projet École", noteId: "n1", title: "Projet École", alias: false },
    { name: "Budget", noteId: "n2", title: "Budget", alias: false },
    { name: "PE", noteId: "n1", title: "Projet École", alias: true },
    { name: "Rapport de projet", noteId: "n3", title: "Rapport de projet", alias: false },
  ];

  it("offers titles and aliases, those starting with the text first, accents aside", () => {
    expect(completions("proj", names).map((n) => n.name)).toEqual(["Projet École", "Rapport de projet"]);
    expect(completions("ecole", names).map((n) => n.name)).toEqual(["Projet École"]);
    expect(completions("pe", names).map((n) => n.name)).toEqual(["PE"]);
    expect(completions("", names, 2)).toHaveLength(2);
  });

  it("resolves a target by title first, then by alias, folding ASCII letters only", () => {
    const clash = linkIndex([...names, { name: "budget", noteId: "n9", title: "Autre", alias: true }]);
    expect(resolveTarget("BUDGET", clash)).toBe("n2");
    expect(resolveTarget("pe", clash)).toBe("n1");
    expect(resolveTarget("PROJET École", clash)).toBe("n1");
    expect(resolveTarget("projet école", clash)).toBeNull();
    expect(resolveTarget("Nulle part", clash)).toBeNull();
  });
});

describe("search extracts", () => {
  it("cuts the extract into plain and matched runs", () => {
    expect(snippetParts("…le \uE000rapport\uE001 du \uE000trim\uE001estre…")).toEqual([
      { text: "…le ", hit: false },
      { text: "rapport", hit: true },
      { text: " du ", hit: false },
      { text: "trim", hit: true },
      { text: "estre…", hit: false },
    ]);
    expect(snippetParts("\uE000Alpha\uE001")).toEqual([{ text: "Alpha", hit: true }]);
    expect(snippetParts("no match")).toEqual([{ text: "no match", hit: false }]);
  });
});
