import { describe, expect, it } from "vitest";
import { completionsFor, mentionedNames, sourcesUsed, tokenize, typedName, wordAtCaret } from "./sqlTokens";

const catalogue = [
  { name: "ventes", columns: [{ name: "montant", data_type: "DOUBLE" }, { name: "magasin", data_type: "VARCHAR" }] },
  { name: "produits", columns: [{ name: "marque", data_type: "VARCHAR" }, { name: "Prix TTC", data_type: "DOUBLE" }] },
];

describe("SQL tokens", () => {
  it("colours by kind and keeps quotes, nested comments and numbers whole", () => {
    const kinds = tokenize("SELECT 'it''s', \"a\"\"b\", 1.5e3 /* x /* y */ z */ -- end\nFROM t").filter((t) => t.kind !== "space").map((t) => [t.kind, t.text]);
    expect(kinds).toEqual([
      ["keyword", "SELECT"],
      ["string", "'it''s'"],
      ["operator", ","],
      ["quoted", '"a""b"'],
      ["operator", ","],
      ["number", "1.5e3"],
      ["comment", "/* x /* y */ z */"],
      ["comment", "-- end"],
      ["keyword", "FROM"],
      ["identifier", "t"],
    ]);
    expect(tokenize("x 'open").at(-1)).toMatchObject({ kind: "string", text: "'open" });
  });

  it("sends only the sources a statement names, outside strings and comments, whatever their case", () => {
    const sources = [{ name: "ventes" }, { name: "Produits" }, { name: "stock" }, { name: "notes" }];
    expect(sourcesUsed("SELECT * FROM VENTES v JOIN \"produits\" p USING (sku) -- stock\nWHERE x = 'notes'", sources).map((s) => s.name)).toEqual(["ventes", "Produits"]);
    expect(mentionedNames("select 1")).toEqual(new Set(["select"]));
  });
});

describe("completion", () => {
  it("offers sources, then columns, then keywords for the word being typed", () => {
    const at = wordAtCaret("SELECT m", 8)!;
    expect(at).toEqual({ start: 7, word: "m", qualifier: null });
    expect(completionsFor(at, catalogue).map((c) => `${c.kind}:${c.label}`)).toEqual(["column:montant", "column:magasin", "column:marque", "keyword:MIN", "keyword:MAX", "keyword:MONTH"]);
    expect(completionsFor(wordAtCaret("FROM pr", 7)!, catalogue).map((c) => c.label)).toEqual(["produits", "Prix TTC"]);
  });

  it("after a source's name and a dot offers that source's columns; after an alias every column", () => {
    expect(completionsFor(wordAtCaret("SELECT produits.", 16)!, catalogue).map((c) => c.label)).toEqual(["marque", "Prix TTC"]);
    expect(completionsFor(wordAtCaret("SELECT v.ma", 11)!, catalogue).map((c) => c.label)).toEqual(["magasin", "marque"]);
  });

  it("stays quiet inside strings and comments, and for an empty word unless asked", () => {
    expect(wordAtCaret("SELECT 'mon", 11)).toBeNull();
    expect(wordAtCaret("SELECT 1 -- mon", 15)).toBeNull();
    expect(completionsFor(wordAtCaret("SELECT ", 7)!, catalogue)).toEqual([]);
    expect(completionsFor(wordAtCaret("SELECT ", 7)!, catalogue, true).length).toBeGreaterThan(0);
    expect(wordAtCaret("SELECT 'a' || mo", 16)).toEqual({ start: 14, word: "mo", qualifier: null });
  });

  it("quotes a name that is not a plain lower-case word", () => {
    expect(["montant", "Prix TTC", "select", 'a"b'].map(typedName)).toEqual(["montant", '"Prix TTC"', '"select"', '"a""b"']);
  });
});
