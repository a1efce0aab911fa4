// @vitest-environment jsdom
// Every page that something opens takes its targets through the shell: the one waiting when it
// mounts, and one handed while it is shown, which must replace what it shows.
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../test/renderScreen";
import { useActivity } from "../app/activity";
import { declareModules, modules, type ModuleDeclaration } from "../app/moduleContract";
import { openIntent, useRoutes, type Route } from "../app/routes";
import { bytesToBase64 } from "../ipc/base64";
import { makePdfBytes } from "../test/factory";
import { MODULES } from "./index";
import { newDeck } from "./deckaro/model/layouts";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../ipc/transport", () => transport);
vi.mock("sonner", () => ({ toast: Object.assign(vi.fn(), { error: vi.fn(), success: vi.fn(), info: vi.fn(), warning: vi.fn() }) }));

type Answer = (args: Record<string, any>) => unknown;

/**
 * How a page's two items are served, and what of them it shows: by default the label of the
 * artefact it reports for quick capture.
 */
interface TargetCase {
  readonly targets: readonly [string, string];
  readonly backEnd: Readonly<Record<string, Answer>>;
  readonly shown?: () => string | null | undefined;
  /** The text `shown` reads once the second target is open. */
  readonly second: string;
}

const T0 = Date.UTC(2027, 0, 4, 9);
const byId = <T extends { id: string }>(items: readonly T[]) => (args: Record<string, any>) => items.find((item) => item.id === args.id) ?? null;

const doc = (id: string, title: string) => ({ id, title, content_json: "", content_text: "", color_id: null, color_hex: null, created_at: 1, updated_at: 1, deleted_at: null, page_properties: null });
const DOCS = [doc("d1", "Premier rapport"), doc("d2", "Second rapport")];
const note = (id: string, title: string) => ({ id, title, content_md: "", content_text: null, color_id: null, color_hex: null, created_at: 1, updated_at: 1, deleted_at: null, pinned: false });
const NOTES = [note("n1", "Première note"), note("n2", "Seconde note")];

const sheet = (id: string) => ({ id: `${id}-s`, spreadsheet_id: id, name: "Feuille 1", order_index: 0, row_count: 100, col_count: 26, color_id: null, color_hex: null, created_at: 1, updated_at: 1 });
const workbook = (id: string, name: string) => ({ id, name, description: null, created_at: 1, updated_at: 1, last_opened_at: null, active_sheet_id: `${id}-s` });
const WORKBOOKS = [workbook("w1", "Budget 2027"), workbook("w2", "Inventaire")];
const DECKS = [
  { id: "p1", name: "Cap 2027", deck_json: JSON.stringify(newDeck()), created_at: 1, updated_at: 1 },
  { id: "p2", name: "Bilan", deck_json: JSON.stringify(newDeck()), created_at: 1, updated_at: 1 },
];
const DASHBOARDS = [
  { id: "b1", name: "Ventes", definition_json: JSON.stringify({ version: 1, sources: [], widgets: [] }), created_at: 1, updated_at: 1 },
  { id: "b2", name: "Stocks", definition_json: JSON.stringify({ version: 1, sources: [], widgets: [] }), created_at: 1, updated_at: 1 },
];
const action = (id: string, title: string) => ({ id, tenant_id: "t", parent_id: null, title, description: null, status: "todo", priority: "medium", due_date: null, depth: 0, created_at: 1, updated_at: 1, completed_at: null });
const ACTIONS = [action("a1", "Relancer le fournisseur"), action("a2", "Préparer le budget")];
const event = (id: string, title: string, startsAt: number) => ({
  id, title, description: null, location: null, starts_at: startsAt, ends_at: startsAt + 3_600_000, all_day: false, color_id: null, color_hex: "#123456",
  recurrence_rule: null, recurrence_exceptions: null, reminder_minutes: null, metadata: null, linkado_action_id: null, created_at: 1, updated_at: 1,
});
const EVENTS = [event("0190aa00bb00cc00dd00ee00ff000001", "Revue trimestrielle", T0), event("0190aa00bb00cc00dd00ee00ff000002", "Comité", T0 + 86_400_000)];
const occurrences = () => EVENTS.map((e) => ({ event: e, occurrence_starts_at: e.starts_at, occurrence_ends_at: e.ends_at, is_recurring: false, occurrence_id: `${e.id}@${e.starts_at}` }));

const PDF_BYTES = new Map<string, string>();
const entry = (path: string, kind: "file" | "folder" = "file") => ({ name: path.split("/").pop()!, canonical_path: path, kind, size: 10, mtime: 1, ext: kind === "file" ? "txt" : null });
const FOLDERS: Record<string, string[]> = { "/home/u": ["/home/u/Contrats", "/home/u/Photos"], "/home/u/Contrats": ["/home/u/Contrats/bail.txt"], "/home/u/Photos": ["/home/u/Photos/plage.txt"] };
const scan = (path: string) => ({
  canonical_path: path,
  parent: path === "/home/u" ? null : "/home/u",
  items: (FOLDERS[path] ?? []).map((child) => entry(child, FOLDERS[child] ? "folder" : "file")),
});
const reportedPath = () => useActivity.getState().current?.deepLink;

const CASES: Partial<Record<Route, TargetCase>> = {
  scriva: {
    targets: ["d1", "d2"],
    backEnd: { cmd_scriva_get_document: byId(DOCS), cmd_scriva_list_document_heads: () => DOCS, cmd_scriva_list_documents: () => DOCS },
    second: "Second rapport",
  },
  notella: {
    targets: ["n1", "n2"],
    backEnd: { cmd_notella_get_note: byId(NOTES), cmd_notella_list_notes: () => NOTES },
    second: "Seconde note",
  },
  tabrio: {
    targets: ["w1", "w2"],
    backEnd: {
      cmd_tabrio_list_spreadsheets: () => WORKBOOKS,
      cmd_tabrio_get_spreadsheet: (args) => {
        const found = WORKBOOKS.find((w) => w.id === args.id);
        return found ? { spreadsheet: found, sheets: [sheet(found.id)] } : null;
      },
      cmd_tabrio_list_sheets: (args) => [sheet(args.spreadsheetId)],
      cmd_tabrio_get_cell_metadata: () => [],
      cmd_tabrio_get_sheet_settings: () => [],
      cmd_tabrio_get_spreadsheet_settings: () => [],
      cmd_tabrio_snapshot_summaries: () => [],
    },
    second: "Inventaire",
  },
  deckaro: {
    targets: ["p1", "p2"],
    backEnd: { cmd_deckaro_get_deck: byId(DECKS), cmd_deckaro_list_decks: () => DECKS.map(({ deck_json, ...rest }) => ({ ...rest, size_bytes: deck_json.length })) },
    second: "Bilan",
  },
  bi: {
    targets: ["b1", "b2"],
    backEnd: { cmd_bi_get_dashboard: byId(DASHBOARDS), cmd_bi_list_dashboards: () => DASHBOARDS },
    second: "Stocks",
  },
  "plan-action": {
    targets: ["a1", "a2"],
    backEnd: {
      cmd_plan_action_read_action: byId(ACTIONS),
      cmd_plan_action_list_actions: () => ({ actions: ACTIONS, next_cursor: null, total: ACTIONS.length }),
      cmd_plan_action_get_stats: () => ({ orphan_count: 0 }),
      cmd_plan_action_list_sources_for_actions: () => ({}),
    },
    // The action opens in its dialog.
    shown: () => (document.querySelector('[role="dialog"] input') as HTMLInputElement | null)?.value,
    second: "Préparer le budget",
  },
  kalora: {
    targets: [EVENTS[0].id, EVENTS[1].id],
    backEnd: { cmd_kalora_get_event: byId(EVENTS), cmd_kalora_list_events: occurrences },
    second: "Comité",
  },
  pdf: {
    targets: [openIntent("/x/premier.pdf"), openIntent("/x/second.pdf")],
    backEnd: { "plugin:fs|read_file": (args) => PDF_BYTES.get(args.path) },
    shown: reportedPath,
    second: "/x/second.pdf",
  },
  // A path opens its folder with it selected.
  foldane: {
    targets: ["/home/u/Contrats/bail.txt", "/home/u/Photos/plage.txt"],
    backEnd: {
      cmd_foldane_scan_folder: (args) => scan(args.path),
      cmd_foldane_resolve_file_id: (args) => `id:${args.canonicalPath}`,
      cmd_foldane_resolve_or_index_folder: (args) => `id:${args.canonicalPath}`,
      cmd_foldane_is_first_launch: () => false,
    },
    shown: reportedPath,
    second: "/home/u/Photos/plage.txt",
  },
};

function serve(backEnd: TargetCase["backEnd"]) {
  transport.invoke.mockImplementation(async (name: string, args?: Record<string, any>) => {
    const answer = backEnd[name];
    if (answer) return answer(args ?? {});
    return name.includes("_list") || name.includes("search") ? [] : null;
  });
}

const settle = () => act(async () => void (await new Promise((resolve) => setTimeout(resolve, 0))));
const reported = () => useActivity.getState().current?.label;

/** The pages a target can reach: with intents, search hits, recent items or sources. */
const targeted = (all: readonly ModuleDeclaration[]) => all.filter((m) => m.page && (m.page.intents.length > 0 || m.search || m.recent || m.sources));

beforeAll(async () => {
  declareModules(MODULES);
  for (const name of ["premier", "second"]) PDF_BYTES.set(`/x/${name}.pdf`, bytesToBase64(await makePdfBytes([[`Le ${name} document`]])));
});
let unmount = () => undefined as void;
afterEach(async () => {
  await act(async () => unmount());
  unmount = () => undefined;
  useActivity.setState({ current: null });
  useRoutes.setState({ pendingDeepLink: null });
  vi.clearAllMocks();
});

describe("targets handed to a page", () => {
  it("are served to every page that something opens", () => {
    const missing = targeted(modules()).filter((m) => !CASES[m.route]).map((m) => m.route);
    expect(missing, "add the page's two items to CASES in modules/pageTargets.test.tsx").toEqual([]);
  });

  it.each(targeted(MODULES).map((m) => [m.route, m] as const))("%s shows the target handed while it is shown", async (route, module) => {
    const served = CASES[route];
    if (!served) return;
    serve(served.backEnd);
    const shown = served.shown ?? reported;
    useRoutes.getState().navigateDeep(route, served.targets[0]);
    const Page = (await module.page!.load()).default;
    const screen = await renderScreen(<Page route={route} />);
    unmount = () => screen.root.unmount();
    await act(async () => void (await screen.i18n.loadNamespaces(route)));
    await vi.waitFor(() => expect(shown(), `${route} opens the target waiting when it mounts`).toBeTruthy(), { timeout: 5000 });
    const first = shown();
    await act(async () => useRoutes.getState().navigateDeep(route, served.targets[1]));
    await settle();
    await vi.waitFor(
      () => expect(shown(), `${route}: a target handed while the page is shown must open (take it with useTargets from app/targets)`).toBe(served.second),
      { timeout: 5000 },
    );
    expect(first).not.toBe(served.second);
  });
});
