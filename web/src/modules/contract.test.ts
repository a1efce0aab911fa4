// Every module's declaration fulfils the contract through which the shell knows it: a page
// that opens what its targets name, a search for each kind the global search shows, a module
// for each source type an action can point at.
import { beforeAll, describe, expect, it, vi } from "vitest";
import { declareModules, modules, moduleForExtension, openingOf, type ModuleDeclaration } from "../app/moduleContract";
import { moduleForPath, openDialogFilters } from "../app/openedFiles";
import { pageRouteFor } from "../app/frame/ModuleOutlet";
import { ROUTES } from "../app/routes";
import { MODULES } from "./index";
import { SOURCE_ROUTES } from "./plan-action/linkRules";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn() }));
vi.mock("../ipc/transport", () => transport);

beforeAll(() => declareModules(MODULES));

/** What a declaration lacks of the contract; empty when it is whole. */
export function contractGaps(module: ModuleDeclaration): string[] {
  const gaps: string[] = [];
  if (!module.nav.labelKey) gaps.push("nav.labelKey");
  if (!module.nav.icon) gaps.push("nav.icon");
  const page = module.page;
  if (page) {
    if (typeof page.load !== "function") gaps.push("page.load");
    if (page.intents.includes("open") && !page.extensions?.length) gaps.push("page.extensions");
    if (page.extensions?.length && !page.intents.includes("open")) gaps.push("page.intents open");
    if (page.intents.includes("template") && !page.intents.includes("templates")) gaps.push("page.intents templates");
    if (page.intents.includes("new") && !page.create) gaps.push("page.create");
    if (page.artefact && !module.sources?.sourceTypes.includes(page.artefact)) gaps.push("sources of its artefact");
  }
  if (module.search && !module.search.labelKey) gaps.push("search.labelKey");
  if (module.sources && module.sources.sourceTypes.length === 0) gaps.push("sources.sourceTypes");
  return gaps;
}

describe("module declarations", () => {
  it("declare each route once, and every route", () => {
    expect(MODULES.map((m) => m.route).sort()).toEqual([...ROUTES].sort());
  });

  it.each(MODULES.map((module) => [module.route, module] as const))("%s fulfils the contract", (_route, module) => {
    expect(contractGaps(module)).toEqual([]);
  });

  it("finds what a declaration lacks", () => {
    const broken: ModuleDeclaration = {
      route: "tabrio",
      nav: { labelKey: "routes.tabrio", icon: () => null },
      page: { load: () => import("./tabrio/TabrioPage"), intents: ["new", "open", "template"], artefact: "tabrio_sheet" },
    };
    expect(contractGaps(broken)).toEqual(["page.extensions", "page.intents templates", "page.create", "sources of its artefact"]);
  });

  it("give a search to every kind the global search shows, workbooks, decks and actions included", () => {
    const searched = modules().flatMap((m) => (m.search ? [m.route] : []));
    expect(searched.sort()).toEqual(["bi", "deckaro", "foldane", "kalora", "notella", "plan-action", "scriva", "tabrio"]);
  });

  it("give recent items of documents, notes, workbooks, decks, events and dashboards", () => {
    expect(modules().flatMap((m) => (m.recent ? [m.route] : [])).sort()).toEqual(["bi", "deckaro", "kalora", "notella", "scriva", "tabrio"]);
  });

  it("open every source type an action's chip can show", () => {
    for (const [sourceType, route] of Object.entries(SOURCE_ROUTES)) expect(openingOf(sourceType, "x")?.route).toBe(route);
    expect(openingOf("inconnu", "x")).toBeNull();
  });

  it("count documents, notes, workbooks, upcoming events and actions in the diagnostics, in that order", () => {
    expect(modules().flatMap((m) => (m.diagnostics ? [m.route] : []))).toEqual(["scriva", "notella", "tabrio", "kalora", "plan-action"]);
  });

  it.each([
    ["/x/RAPPORT.DOCX", "scriva"],
    ["/x/notes.fodt", "scriva"],
    ["/x/data.TSV", "tabrio"],
    ["/x/budget.ods", "tabrio"],
    ["/x/a.b/deck.odp", "deckaro"],
    ["C:\\docs\\scan.PDF", "pdf"],
    ["/x/archive.docx.zip", null],
    ["/x/.pdf", null],
    ["/x/pdf", null],
  ])("a file %s opens in %s", (path, module) => {
    expect(moduleForPath(path)).toBe(module);
  });

  it("list the open dialog's filters: the current module's first, then all documents, then the others", () => {
    expect(openDialogFilters("tabrio", (key) => key).map((f) => f.name)).toEqual(["tabrio", "all", "scriva", "deckaro", "pdf"]);
    expect(openDialogFilters("home", (key) => key)[0].extensions).toContain("pptx");
    expect(moduleForExtension("csv")?.route).toBe("tabrio");
  });

  it.each([
    ["scriva", "scriva"],
    ["plan-action", "plan-action"],
    ["home", "home"],
    ["postiva", "home"],
  ] as const)("the route %s shows the page of %s", (route, page) => {
    expect(pageRouteFor(route)).toBe(page);
  });

  it("offer the notes' bridge picker its documents, workbooks, events and files, matched on the typed text", async () => {
    const bridged = Object.fromEntries(modules().flatMap((m) => (m.bridge ? [[m.bridge.source, m.route]] : [])));
    expect(bridged).toEqual({ document: "scriva", workbook: "tabrio", event: "kalora", file: "foldane" });
    transport.invoke.mockResolvedValue([
      { id: "d1", title: "Étude de marché" },
      { id: "d2", title: "Budget" },
    ]);
    const documents = modules().find((m) => m.route === "scriva")!.bridge!;
    expect(await documents.find("etude", 30)).toEqual([{ kind: "scriva_document", ref: "d1", label: "Étude de marché" }]);
    expect(await documents.find("", 1)).toHaveLength(1);
  });

  it("answer the floating create button on the notes, calendar and action plan pages only", () => {
    expect(modules().flatMap((m) => (m.page?.quickCreate ? [m.route] : [])).sort()).toEqual(["kalora", "notella", "plan-action"]);
  });

  it("offer no route without a page in the navigation", () => {
    expect(modules().filter((m) => m.page === null).map((m) => m.route)).toContain("postiva");
  });
});
