import JSZip from "jszip";
import { describe, expect, it, vi } from "vitest";
import { makeAction, makeDocument, makeProfile } from "../../test/factory";
import { allActions, buildExportArchive, exportFileName, gatherExport, type ExportReads } from "./dataExport";

const invoke = vi.hoisted(() => vi.fn());
vi.mock("../../ipc/transport", () => ({ invoke, listen: vi.fn() }));

const reads = (over: Partial<ExportReads> = {}): ExportReads => ({
  documents: async () => [makeDocument({ title: "Rapport" })],
  notes: async () => [],
  spreadsheets: async () => [],
  events: async () => [],
  actions: async () => [makeAction(), makeAction({ id: "a2" })],
  profile: async () => makeProfile(),
  ...over,
});

describe("personal data export", () => {
  it("reads every action, page after page, not only the first 200", async () => {
    const page = (from: number, count: number, next: string | null) => ({
      actions: Array.from({ length: count }, (_, i) => makeAction({ id: `a${from + i}` })),
      next_cursor: next,
      has_more: next !== null,
    });
    invoke.mockReset();
    invoke
      .mockResolvedValueOnce(page(0, 200, "c1"))
      .mockResolvedValueOnce(page(200, 200, "c2"))
      .mockResolvedValueOnce(page(400, 7, null));
    const actions = await allActions();
    expect(actions).toHaveLength(407);
    expect(invoke.mock.calls.map(([, args]) => args.request.after ?? null)).toEqual([null, "c1", "c2"]);
  });

  it("fails with the module's error when one read fails, instead of exporting without it", async () => {
    await expect(gatherExport(reads({ notes: () => Promise.reject({ kind: "Database", message: "base verrouillée" }) }), Date.now())).rejects.toEqual({
      kind: "Database",
      message: "base verrouillée",
    });
  });

  it("asks the calendar for five years back to one year ahead", async () => {
    const events = vi.fn(async () => []);
    await gatherExport(reads({ events }), 1_000_000_000_000);
    expect(events).toHaveBeenCalledWith(1_000_000_000_000 - 5 * 365 * 86_400_000, 1_000_000_000_000 + 365 * 86_400_000);
  });

  it("writes the manifest with its counts and one JSON file per module", async () => {
    const at = new Date("2027-03-12T09:30:59.123Z");
    const archive = await buildExportArchive(await gatherExport(reads(), at.getTime()), at);
    const zip = await JSZip.loadAsync(archive);
    expect(Object.keys(zip.files).filter((name) => !zip.files[name].dir).sort()).toEqual([
      "README.txt",
      "kalora/events.json",
      "manifest.json",
      "notella/notes.json",
      "plan-action/actions.json",
      "scriva/documents.json",
      "settings/profile.json",
      "tabrio/spreadsheets.json",
    ]);
    const manifest = await zip.file("manifest.json")!.async("string");
    expect(JSON.parse(manifest)).toEqual({
      schema_version: 1,
      exported_at: "2027-03-12T09:30:59.123Z",
      app_version: "1.0.2",
      counts: { scriva_documents: 1, notella_notes: 0, tabrio_spreadsheets: 0, kalora_events: 0, plan_action_actions: 2 },
    });
    expect(manifest).toContain('\n  "schema_version": 1');
    expect(JSON.parse(await zip.file("scriva/documents.json")!.async("string"))[0].title).toBe("Rapport");
    expect(exportFileName(at)).toBe("varelix-export-2027-03-12T09-30.zip");
  });
});
