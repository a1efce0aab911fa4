import { describe, expect, it, vi } from "vitest";
import type { Spreadsheet } from "../api";
import { followTarget, type TargetWork } from "./targets";

const makeSpreadsheet = ({ id }: { id: string }): Spreadsheet => ({ id, name: id, description: null, created_at: 0, updated_at: 0, last_opened_at: null, active_sheet_id: null });

vi.mock("../../../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const work = (): TargetWork & { createBlank: ReturnType<typeof vi.fn>; createFromTemplate: ReturnType<typeof vi.fn>; importFile: ReturnType<typeof vi.fn> } => ({
  createBlank: vi.fn(async () => makeSpreadsheet({ id: "blank" })),
  createFromTemplate: vi.fn(async (id: string) => makeSpreadsheet({ id: `from-${id}` })),
  // A file the import cannot read answers null, having said why.
  importFile: vi.fn(async (path: string) => (path.endsWith(".bin") ? null : `imported-${path.split("/").pop()}`)),
});

describe("targets of the spreadsheet page", () => {
  it.each([
    ["0190abc", { kind: "open", id: "0190abc" }],
    ["intent:new", { kind: "open", id: "blank" }],
    ["intent:template:budget", { kind: "open", id: "from-budget" }],
    ["intent:templates", { kind: "gallery" }],
    ["intent:open:/home/u/Budget.xlsx", { kind: "open", id: "imported-Budget.xlsx" }],
    ["intent:open:/home/u/broken.bin", { kind: "none" }],
    ["intent:bizarre", { kind: "none" }],
  ])("%s", async (target, outcome) => {
    expect(await followTarget(target, work())).toEqual(outcome);
  });

  it("creates nothing for an id, the gallery or an unreadable file", async () => {
    const made = work();
    for (const target of ["0190abc", "intent:templates", "intent:open:/x.bin"]) await followTarget(target, made);
    expect(made.createBlank).not.toHaveBeenCalled();
    expect(made.createFromTemplate).not.toHaveBeenCalled();
  });
});
