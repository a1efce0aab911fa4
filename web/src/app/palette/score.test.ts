import { describe, expect, it } from "vitest";
import type { Command } from "./registry";
import { groupByCategory, rankCommands, type Habits } from "./score";

const command = (id: string, fr: string, en: string, over: Partial<Command> = {}): Command => ({
  id,
  label: { fr, en },
  category: "misc",
  context: "global",
  action: () => {},
  ...over,
});

const COMMANDS: Command[] = [
  command("write", "Écrire une lettre", "Write a letter"),
  command("newdoc", "Nouveau document", "New document", { keywords: ["créer"] }),
  command("newbook", "Nouveau classeur", "New workbook", { keywords: ["créer", "tableur"] }),
  command("open", "Ouvrir : Tableur", "Open: Spreadsheet", { keywords: ["tableur"] }),
  command("theme", "Thème sombre", "Dark theme", { keywords: ["apparence"] }),
  command("gone", "Nouveau disparu", "New gone", { disabled: () => true }),
];

const noHabits: Habits = { getFrequency: () => 0, getRecencyIndex: () => -1 };
const habits = (frequency: Record<string, number>, recent: string[] = []): Habits => ({
  getFrequency: (id) => frequency[id] ?? 0,
  getRecencyIndex: (id) => recent.indexOf(id),
});

const ranking = (query: string, using = noHabits) => rankCommands(COMMANDS, query, using).map((r) => [r.command.id, Math.round(r.score * 100) / 100]);

describe("palette ranking", () => {
  it.each([
    // Accents and case are ignored; a French prefix scores 60.
    ["ecrire", [["write", 60]]],
    // Prefix of both French labels: 60 each, equal scores in French label order.
    ["nouveau", [["newbook", 60], ["newdoc", 60]]],
    // Contained in the label: 30.
    ["document", [["newdoc", 30]]],
    ["nvd", [["newdoc", 15]]],
    // The English label counts when the French one does not match.
    ["dark", [["theme", 60]]],
    // Contained in a label (30) ahead of a keyword equal to the query (25).
    ["tableur", [["open", 30], ["newbook", 25]]],
    // A keyword equal to the query (25) replaces a weaker label subsequence (15).
    ["creer", [["newbook", 25], ["newdoc", 25], ["write", 15]]],
    ["apparence", [["theme", 25]]],
    ["zzz", []],
  ])("%s", (query, expected) => {
    expect(ranking(query)).toEqual(expected);
  });

  it("lists every enabled command for an empty query, in French label order", () => {
    expect(ranking("  ").map(([id]) => id)).toEqual(["write", "newbook", "newdoc", "open", "theme"]);
  });

  it("ranks a command used three times above an equally matching one never used", () => {
    expect(ranking("nouveau", habits({ newdoc: 3 }))).toEqual([
      ["newdoc", Math.round((60 + Math.log(4) * 5) * 100) / 100],
      ["newbook", 60],
    ]);
  });

  it("adds (10 - place) x 3 for a recent command", () => {
    expect(ranking("nouveau", habits({}, ["open", "newbook"]))).toEqual([
      ["newbook", 60 + 27],
      ["newdoc", 60],
    ]);
  });

  it("groups by category in the order of each group's best member", () => {
    const ranked = rankCommands(
      [command("a", "Alpha", "Alpha", { category: "x" }), command("b", "Alphabet", "Alphabet", { category: "y" }), command("c", "Alpine", "Alpine", { category: "x" })],
      "alp",
      habits({ b: 9 }),
    );
    expect(groupByCategory(ranked).map((group) => [group.category, group.items.map((item) => item.command.id)])).toEqual([
      ["y", ["b"]],
      ["x", ["a", "c"]],
    ]);
  });
});
