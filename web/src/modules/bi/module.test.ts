import { afterEach, describe, expect, it, vi } from "vitest";
import { bi, recentDashboards, searchDashboards } from "./module";

const transport = vi.hoisted(() => ({ invoke: vi.fn(async (_name: string, _args?: unknown): Promise<unknown> => null), listen: vi.fn(() => () => undefined) }));
vi.mock("../../ipc/transport", () => transport);

const row = (id: string, name: string, updated_at: number) => ({ id, name, definition_json: "{}", created_at: 1, updated_at });

afterEach(() => transport.invoke.mockReset());

describe("dashboards declaration", () => {
  it("finds dashboards by every word of their name, accents and case aside, newest first", async () => {
    transport.invoke.mockResolvedValue([row("b", "Ventes été 2025", 9), row("a", "Stocks", 5), row("c", "Ventes hiver", 3)]);
    expect((await searchDashboards("VENTES ete", 10)).map((hit) => [hit.target, hit.title])).toEqual([["b", "Ventes été 2025"]]);
    expect((await searchDashboards("ventes", 1)).map((hit) => hit.target)).toEqual(["b"]);
    expect(await searchDashboards("  ", 10)).toEqual([]);
    expect(await recentDashboards(2)).toEqual([
      { module: "bi", target: "b", title: "Ventes été 2025", updatedAt: 9 },
      { module: "bi", target: "a", title: "Stocks", updatedAt: 5 },
    ]);
  });

  it("offers its creations to the palette as targets its page opens", () => {
    const open = vi.fn();
    const commands = bi.commands!({ open, navigate: vi.fn() });
    commands.find((c) => c.id === "bi.sampleDashboard")!.action();
    expect(open.mock.calls).toEqual([["bi", "intent:template:sample"]]);
    // A new blank dashboard is the page's create entry, which the shell opens as "intent:new".
    expect(bi.page?.intents).toContain("new");
    expect(bi.page?.create?.label.fr).toBe("Nouveau tableau de bord");
    expect(bi.sources!.targetOf("bi_dashboard", "0190")).toBe("0190");
  });
});
