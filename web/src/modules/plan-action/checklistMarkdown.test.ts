import { describe, expect, it } from "vitest";
import { makeAction } from "../../test/factory";
import { checklistMarkdown, type ChecklistTexts } from "./checklistMarkdown";

const texts: ChecklistTexts = {
  heading: "# Plan d'action",
  stamp: (date) => `_Exporté le ${date} depuis VARELIX Desktop._`,
  status: (s) => ({ todo: "À faire", in_progress: "En cours", waiting: "En attente", done: "Terminé", cancelled: "Annulé" })[s],
  priority: (p) => ({ critical: "🔥 Critique", high: "⬆ Haute", medium: "", low: "↓ Basse" })[p],
};
const now = Date.UTC(2026, 11, 18, 9);

describe("the Markdown checklist", () => {
  it("with no action is the title block alone", () => {
    expect(checklistMarkdown([], now, texts)).toBe("# Plan d'action\n\n_Exporté le 2026-12-18 depuis VARELIX Desktop._\n");
  });

  it("orders sections by status and actions by priority then due date, undated last", () => {
    const actions = [
      makeAction({ id: "1", title: "Sans date", priority: "high" }),
      makeAction({ id: "2", title: "Plus tard", priority: "high", due_date: Date.UTC(2026, 11, 24) }),
      makeAction({ id: "3", title: "Urgent", priority: "critical", depth: 1, description: "ligne 1\nligne 2" }),
      makeAction({ id: "4", title: "Fini", status: "done", priority: "low" }),
      makeAction({ id: "5", title: "En route", status: "in_progress", description: "   " }),
    ];
    expect(checklistMarkdown(actions, now, texts).split("\n").slice(4)).toEqual([
      "## En cours (1)",
      "",
      "- [ ] En route",
      "",
      "## À faire (3)",
      "",
      "  - [ ] Urgent 🔥 Critique",
      "    ligne 1",
      "    ligne 2",
      "- [ ] Plus tard ⬆ Haute 📅 2026-12-24",
      "- [ ] Sans date ⬆ Haute",
      "",
      "## Terminé (1)",
      "",
      "- [x] Fini ↓ Basse",
      "",
    ]);
  });
});
