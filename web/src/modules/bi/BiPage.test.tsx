// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { flushPendingSaves } from "../../app/pendingSaves";
import { useRoutes } from "../../app/routes";
import BiPage, { readTarget } from "./BiPage";
import { changeDefinition, resetBiStore, useBi } from "./store";
import { rowNote } from "./components/RowCapNote";
import { visibleRows } from "./components/ResultTable";
import { csvFileName } from "./exportResult";
import { inlineProblem, inlineText } from "./components/InlineTableDialog";
import { parseTextTable } from "./model/delimited";

const transport = vi.hoisted(() => ({
  invoke: vi.fn(async (_name: string, _args?: unknown): Promise<unknown> => null),
  listen: vi.fn(() => () => undefined),
  transportKind: vi.fn(() => "harness"),
}));
vi.mock("../../ipc/transport", () => transport);

interface Stored {
  id: string;
  name: string;
  definition_json: string;
  created_at: number;
  updated_at: number;
}

/** A back end of dashboards in memory; queries answer through `answer`. */
function backEnd(answer: (sql: string, sources: { name: string }[]) => unknown = () => ({ columns: [{ name: "total", data_type: "DOUBLE" }], rows: [[1234.5]], row_count: 1, truncated: false, duration_ms: 3 })) {
  const rows: Stored[] = [];
  let clock = 1;
  transport.invoke.mockImplementation(async (name: string, raw?: unknown) => {
    const args = (raw ?? {}) as Record<string, any>;
    switch (name) {
      case "cmd_bi_list_dashboards":
        return [...rows].sort((a, b) => b.updated_at - a.updated_at);
      case "cmd_bi_get_dashboard":
        return rows.find((r) => r.id === args.id) ?? null;
      case "cmd_bi_create_dashboard": {
        const row = { id: `d${rows.length + 1}`, name: args.input.name, definition_json: args.input.definition_json, created_at: clock, updated_at: clock++ };
        rows.push(row);
        return row;
      }
      case "cmd_bi_update_dashboard": {
        const row = rows.find((r) => r.id === args.id);
        if (!row) throw { kind: "NotFound", message: `dashboard ${args.id}` };
        if (args.patch.name) row.name = args.patch.name;
        if (args.patch.definition_json) row.definition_json = args.patch.definition_json;
        row.updated_at = clock++;
        return { ...row };
      }
      case "cmd_bi_delete_dashboard":
        rows.splice(rows.findIndex((r) => r.id === args.id), 1);
        return null;
      case "cmd_bi_create_sample":
        return { dir: "/s", sales_csv: "/s/ventes.csv", products_parquet: "/s/produits.parquet", sales_rows: 600000, products_rows: 240 };
      case "cmd_bi_describe_source":
        return { name: args.source.name, columns: [{ name: "montant", data_type: "DOUBLE" }], row_count: 3, preview_rows: [[1], [2], [3]] };
      case "cmd_bi_query":
        return answer(args.input.sql, args.input.sources);
      default:
        return null;
    }
  });
  return rows;
}

const calls = (name: string) => transport.invoke.mock.calls.filter(([n]) => n === name).map(([, args]) => args as Record<string, any>);
const click = (element: Element | null | undefined) => act(async () => void (element as HTMLElement).click());
const settle = () => act(async () => void (await new Promise((resolve) => setTimeout(resolve, 0))));
const byText = (host: HTMLElement, selector: string, text: string) => [...host.querySelectorAll(selector)].find((e) => e.textContent?.includes(text)) as HTMLElement | undefined;

async function renderPage() {
  const screen = await renderScreen(<BiPage />);
  await act(async () => void (await screen.i18n.loadNamespaces("bi")));
  await settle();
  return screen;
}

beforeEach(() => resetBiStore());
afterEach(() => {
  transport.invoke.mockReset();
  vi.useRealTimers();
});

describe("dashboards page", () => {
  it("the sample button writes the sample files, opens a ready dashboard over them and runs each tile with the sources it reads", async () => {
    const stored = backEnd();
    const { host } = await renderPage();
    expect(host.querySelector('[data-testid="bi-list-empty"]')).not.toBeNull();
    await click(host.querySelector('[data-testid="bi-sample"]'));
    await settle();
    expect(stored).toHaveLength(1);
    expect(stored[0]!.name).toBe("Ventes (exemple)");
    expect(calls("cmd_bi_describe_source").map((a) => a.source.name).sort()).toEqual(["produits", "ventes"]);
    const queries = calls("cmd_bi_query").map((a) => a.input);
    expect(queries).toHaveLength(6);
    // A tile on the sales alone sends only them; a join sends both.
    expect(queries[0].sources.map((s: { name: string }) => s.name)).toEqual(["ventes"]);
    expect(queries[2].sources.map((s: { name: string }) => s.name)).toEqual(["ventes", "produits"]);
    expect(host.querySelectorAll('[data-testid="bi-tile"]')).toHaveLength(6);
    expect(host.querySelector('[data-testid="bi-number"]')?.textContent).toContain("1\u202f234,5");
    expect(host.querySelector('[data-testid="bi-source"][data-source="ventes"] [data-testid="bi-source-rows"]')?.textContent).toBe("3 lignes, 1 colonne");
  });

  it("opens the dashboard its target names, and deletes another only after a second click", async () => {
    const stored = backEnd();
    stored.push(
      { id: "old", name: "Ancien", definition_json: "{}", created_at: 1, updated_at: 1 },
      { id: "kpi", name: "Indicateurs", definition_json: JSON.stringify({ tiles: [{ id: "t", title: "Total", sql: "SELECT 1", view: "number" }] }), created_at: 2, updated_at: 2 },
    );
    useRoutes.getState().navigateDeep("bi", "kpi");
    const { host } = await renderPage();
    expect(host.querySelector('[data-testid="bi-dashboard-name"]')?.textContent).toBe("Indicateurs");
    expect(calls("cmd_bi_query")).toHaveLength(1);

    await click(host.querySelector('[aria-label="Retour à la liste"]'));
    await settle();
    await click(host.querySelector('[aria-label="Supprimer « Ancien »"]'));
    expect(stored).toHaveLength(2);
    await click(byText(host, "button", "Supprimer définitivement"));
    await settle();
    expect(stored.map((r) => r.id)).toEqual(["kpi"]);
    expect(host.querySelectorAll('[data-testid="bi-list-item"]')).toHaveLength(1);
  });

  it("a change is written once shortly after, and at once when pending saves are flushed", async () => {
    const stored = backEnd();
    stored.push({ id: "a", name: "A", definition_json: "{}", created_at: 1, updated_at: 1 });
    useRoutes.getState().navigateDeep("bi", "a");
    await renderPage();
    act(() => {
      changeDefinition((d) => ({ ...d, sources: [{ kind: "inline", name: "t", columns: ["x"], rows: [[1]] }] }));
      changeDefinition((d) => ({ ...d, sources: [...d.sources, { kind: "inline", name: "u", columns: ["y"], rows: [] }] }));
    });
    expect(useBi.getState().saveState).toBe("pending");
    await act(() => flushPendingSaves());
    expect(calls("cmd_bi_update_dashboard")).toHaveLength(1);
    expect(JSON.parse(stored[0]!.definition_json).sources.map((s: { name: string }) => s.name)).toEqual(["t", "u"]);
    expect(useBi.getState().saveState).toBe("saved");
  });

  it("the editor runs on Ctrl+Enter, says a cut result in words, shows the time limit readably, and drops a cancelled run", async () => {
    const stored = backEnd((sql) => {
      if (sql.includes("slow")) return new Promise(() => undefined);
      if (sql.includes("long")) throw { kind: "Timeout", message: "la requête a dépassé le délai maximal de 30 s et a été interrompue" };
      return { columns: [{ name: "n", data_type: "BIGINT" }], rows: Array.from({ length: 5000 }, (_, i) => [i]), row_count: 5000, truncated: true, duration_ms: 12 };
    });
    stored.push({ id: "a", name: "A", definition_json: "{}", created_at: 1, updated_at: 1 });
    useRoutes.getState().navigateDeep("bi", "a");
    const { host } = await renderPage();
    await click(host.querySelector('[data-testid="bi-new-query"]'));
    const area = host.querySelector('[data-testid="bi-sql"]') as HTMLTextAreaElement;
    const type = (sql: string) =>
      act(async () => {
        const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
        setter.call(area, sql);
        area.dispatchEvent(new Event("input", { bubbles: true }));
      });
    const ctrlEnter = () => act(async () => void area.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", ctrlKey: true, bubbles: true })));

    await type("SELECT n FROM range_table");
    await ctrlEnter();
    await settle();
    expect(host.querySelector('[data-testid="bi-row-note"]')?.textContent).toBe("Résultat tronqué : seules les 5\u202f000 premières lignes sont affichées, la requête en renvoie davantage (limite de 5\u202f000 lignes par exécution).");
    // Only the rows in view are drawn.
    expect(host.querySelectorAll('[data-testid="bi-result"] [role="row"]').length).toBeLessThan(40);

    await type("SELECT long");
    await ctrlEnter();
    await settle();
    expect(host.querySelector('[data-testid="bi-failure"]')?.textContent).toBe("La requête a dépassé la limite de 30 secondes et a été interrompue. Réduisez les données lues ou simplifiez le calcul.");

    await type("SELECT slow");
    await ctrlEnter();
    expect(host.querySelector('[data-testid="bi-cancel"]')).not.toBeNull();
    await click(host.querySelector('[data-testid="bi-cancel"]'));
    expect(host.textContent).toContain("Exécution annulée");
    expect(host.querySelector('[data-testid="bi-run"]')).not.toBeNull();
  });
});

describe("tiles", () => {
  it("a tile that takes too long can be let go, and run again", async () => {
    let slow = true;
    const stored = backEnd(() => (slow ? new Promise(() => undefined) : { columns: [{ name: "n", data_type: "INTEGER" }], rows: [[7]], row_count: 1, truncated: false, duration_ms: 1 }));
    stored.push({ id: "a", name: "A", definition_json: JSON.stringify({ tiles: [{ id: "t", title: "N", sql: "SELECT 7 AS n", view: "number" }] }), created_at: 1, updated_at: 1 });
    useRoutes.getState().navigateDeep("bi", "a");
    const { host } = await renderPage();
    const tile = () => host.querySelector('[data-testid="bi-tile"]')!;
    expect(tile().textContent).toContain("Calcul en cours");
    await click(byText(tile() as HTMLElement, "button", "Annuler"));
    expect(tile().textContent).toContain("Exécution annulée");
    slow = false;
    await click(tile().querySelector('[aria-label="Exécuter à nouveau"]'));
    await settle();
    expect(tile().querySelector('[data-testid="bi-number"]')?.textContent).toContain("7");
  });
});

describe("typed tables", () => {
  it("a pasted table becomes a source, described and kept in the definition", async () => {
    const stored = backEnd();
    stored.push({ id: "a", name: "A", definition_json: "{}", created_at: 1, updated_at: 1 });
    useRoutes.getState().navigateDeep("bi", "a");
    const { host } = await renderPage();
    await click(host.querySelector('[data-testid="bi-add-inline"]'));
    const fill = (element: HTMLInputElement | HTMLTextAreaElement, value: string) =>
      act(async () => {
        const prototype = element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
        Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(element, value);
        element.dispatchEvent(new Event("input", { bubbles: true }));
      });
    const save = () => document.querySelector('[data-testid="bi-inline-save"]') as HTMLButtonElement;
    await fill(document.querySelector('[role="dialog"] input') as HTMLInputElement, "select");
    await fill(document.querySelector('[data-testid="bi-inline-text"]') as HTMLTextAreaElement, "ville\thabitants\nLyon\t522000\nNice\t342000");
    expect(document.querySelector('[role="dialog"] [role="alert"]')?.textContent).toBe("Ce nom est un mot réservé du SQL : choisissez-en un autre.");
    expect(save().disabled).toBe(true);
    await fill(document.querySelector('[role="dialog"] input') as HTMLInputElement, "villes");
    await click(save());
    await settle();
    const source = { kind: "inline", name: "villes", columns: ["ville", "habitants"], rows: [["Lyon", 522000], ["Nice", 342000]] };
    expect(calls("cmd_bi_describe_source").at(-1)).toEqual({ source });
    await act(() => flushPendingSaves());
    expect(JSON.parse(stored[0]!.definition_json).sources).toEqual([source]);
  });

  it("refuses what the engine would, and shows a stored table again as text", () => {
    expect(inlineProblem("t", ["T"], 2, 2)).toEqual({ key: "inline.nameProblem.taken" });
    expect(inlineProblem("t", [], 0, 0)).toEqual({ key: "inline.noColumns" });
    expect(inlineProblem("t", [], 1001, 1)).toMatchObject({ key: "inline.tooManyColumns" });
    expect(inlineProblem("t", [], 1000, 2000)).toBeNull();
    expect(inlineProblem("t", [], 1000, 2001)).toMatchObject({ key: "inline.tooManyCells", values: { count: 2_001_000, max: 2_000_000 } });
    const source = { kind: "inline" as const, name: "t", columns: ["a", "b"], rows: [[1.5, null], ["x y", true]] };
    expect(parseTextTable(inlineText(source))).toEqual({ columns: source.columns, rows: source.rows });
  });
});

describe("page helpers", () => {
  it("reads its targets", () => {
    expect(readTarget("intent:new")).toEqual({ kind: "new" });
    expect(readTarget("intent:template:sample")).toEqual({ kind: "sample" });
    expect(readTarget("intent:open:/x.csv")).toBeNull();
    expect(readTarget("0190abc")).toEqual({ kind: "open", id: "0190abc" });
  });

  it("says why rows are missing: the run's cap, or the answer's size", () => {
    const result = (row_count: number, truncated: boolean) => ({ columns: [], rows: [], row_count, truncated, duration_ms: 1 });
    expect(rowNote(result(10, false), 5000).key).toBe("rows");
    expect(rowNote(result(5000, true), 5000).key).toBe("cappedRows");
    expect(rowNote(result(812, true), 5000).key).toBe("cappedSize");
  });

  it("draws a window of rows around the visible ones", () => {
    expect(visibleRows(0, 260, 50000)).toEqual({ first: 0, last: 18 });
    expect(visibleRows(26 * 1000, 260, 50000)).toEqual({ first: 992, last: 1018 });
    expect(visibleRows(26 * 49990, 260, 50000)).toEqual({ first: 49982, last: 50000 });
  });

  it("offers a safe CSV file name", () => {
    expect(csvFileName("Ventes / mois: 2025")).toBe("Ventes - mois- 2025.csv");
    expect(csvFileName("  ")).toBe("resultat.csv");
  });
});
