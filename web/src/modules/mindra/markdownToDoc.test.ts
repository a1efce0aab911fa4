import { describe, expect, it } from "vitest";
import { markdownToDoc } from "./markdownToDoc";

const text = (t: string, ...marks: object[]) => (marks.length ? { type: "text", text: t, marks } : { type: "text", text: t });

describe("Markdown read into rich text", () => {
  it("reads inline marks, and links only to web and mail addresses", () => {
    expect(markdownToDoc("Un **gras _et italique_** puis `code`, ~~barré~~, [site](https://ex.fr) et [piège](javascript:alert)").content).toEqual([
      {
        type: "paragraph",
        content: [
          text("Un "),
          text("gras ", { type: "bold" }),
          text("et italique", { type: "italic" }, { type: "bold" }),
          text(" puis "),
          text("code", { type: "code" }),
          text(", "),
          text("barré", { type: "strike" }),
          text(", "),
          text("site", { type: "link", attrs: { href: "https://ex.fr" } }),
          text(" et "),
          text("piège"),
        ],
      },
    ]);
  });

  it("reads headings, nested lists, quotes, code, rules and tables", () => {
    const doc = markdownToDoc(["# Titre", "", "- un", "  - un bis", "- deux", "", "3. trois", "", "> cité", "", "```", "a", "", "b", "```", "---", "| A | B |", "|---|---|", "| 1 | 2 |"].join("\n"));
    expect(doc.content!.map((n) => n.type)).toEqual(["heading", "bulletList", "orderedList", "blockquote", "codeBlock", "horizontalRule", "table"]);
    expect(doc.content![1].content![0].content!.map((n) => n.type)).toEqual(["paragraph", "bulletList"]);
    expect(doc.content![2].attrs).toEqual({ start: 3 });
    expect(doc.content![4].content).toEqual([text("a\n\nb")]);
    expect(doc.content![6].content!.map((row) => row.content!.map((c) => c.type))).toEqual([["tableHeader", "tableHeader"], ["tableCell", "tableCell"]]);
  });
});
