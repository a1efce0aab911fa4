import { describe, expect, it, vi } from "vitest";
import type { SheetSetting, TemplateSummary } from "../api";
import { memoryStorage } from "../../../test/memoryStorage";
import { chipsOf, defaultWorkbookName, galleryView } from "./galleryModel";
import { moveWaitingScript, storeTemplateScript } from "./templateScript";

const template = (id: string, over: Partial<TemplateSummary> = {}): TemplateSummary => ({
  id,
  name_fr: id,
  name_en: id,
  description_fr: "",
  description_en: "",
  category: "finance",
  icon: "Wallet",
  sheet_count: 1,
  featured: false,
  ...over,
});

const templates = [
  template("budget", { name_fr: "Budget du mois", description_fr: "Revenus, dépenses et épargne" }),
  template("epargne", { name_fr: "Épargne et dettes", featured: false }),
  template("voyage", { name_fr: "Planificateur de voyage", description_fr: "Budget, étapes", category: "personal", featured: true }),
];

describe("the template gallery", () => {
  it("finds templates by words without accents or case, featured first in one grid", () => {
    const ids = (v: ReturnType<typeof galleryView>) => (v.layout === "grid" ? v.cards.map((t) => t.id) : null);
    expect(ids(galleryView(templates, "all", " EPARGNE "))).toEqual(["budget", "epargne"]);
    expect(ids(galleryView(templates, "all", "budget voyage"))).toEqual(["voyage"]);
    expect(ids(galleryView(templates, "all", "budget"))).toEqual(["voyage", "budget"]);
    expect(galleryView(templates, "all", "")).toMatchObject({ layout: "sections", featured: [{ id: "voyage" }], others: [{ id: "budget" }, { id: "epargne" }] });
    expect(ids(galleryView(templates, "personal", ""))).toEqual(["voyage"]);
  });

  it("shows a chip only for categories that occur, in display order", () => {
    expect(chipsOf(templates)).toEqual([
      { category: "all", count: 3 },
      { category: "finance", count: 2 },
      { category: "personal", count: 1 },
    ]);
  });

  it("proposes the name with the local date", () => {
    expect(defaultWorkbookName(templates[0]!, "fr", new Date(2026, 0, 1, 0, 30))).toBe("Budget du mois - 2026-01-01");
  });
});

describe("a template's script", () => {
  const backEnd = (settings: SheetSetting[] = [], failing = false) => {
    const writes: string[] = [];
    return {
      writes,
      api: {
        getSpreadsheetSettings: async () => settings,
        setSpreadsheetSetting: async (_id: string, key: string, json: string) => {
          if (failing) throw { kind: "DatabaseError", message: "locked" };
          writes.push(`${key}=${json}`);
        },
      },
    };
  };

  it("is written when the workbook has none, and never replaces one", async () => {
    const empty = backEnd([{ key: "python_script", value_json: '""' }]);
    await storeTemplateScript(empty.api, "wb", "print(1)", null);
    expect(empty.writes).toEqual(['python_script="print(1)"']);
    const present = backEnd([{ key: "python_script", value_json: '"mine"' }]);
    await storeTemplateScript(present.api, "wb", "print(1)", null);
    await storeTemplateScript(present.api, "wb", "   ", null);
    expect(present.writes).toEqual([]);
  });

  it("waits in local storage when it cannot be written, and moves later", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const storage = memoryStorage();
    await storeTemplateScript(backEnd([], true).api, "wb", "print(2)", storage);
    expect(storage.getItem("tabrio:pyscript:wb")).toBe("print(2)");
    const later = backEnd();
    await moveWaitingScript(later.api, "wb", storage);
    expect(later.writes).toEqual(['python_script="print(2)"']);
    expect(storage.getItem("tabrio:pyscript:wb")).toBeNull();
  });
});
