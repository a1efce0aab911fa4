import JSZip from "jszip";
import { describe, expect, it, vi } from "vitest";
import { makeProfile } from "../../test/factory";
import type { ExportFile } from "../moduleContract";
import { buildExportArchive, exportFileName, gatherExport, type ExportReads } from "./dataExport";

vi.mock("../../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const part = (path: string, key: string, items: readonly unknown[]) => async (): Promise<ExportFile[]> => [
  { path, content: JSON.stringify(items, null, 2), count: { key, value: items.length }, readme: `- ${path}` },
];

const reads = (over: Partial<ExportReads> = {}): ExportReads => ({
  parts: [part("scriva/documents.json", "scriva_documents", [{ title: "Rapport" }]), part("plan-action/actions.json", "plan_action_actions", [{ id: "a1" }, { id: "a2" }])],
  profile: async () => makeProfile(),
  ...over,
});

describe("personal data export", () => {
  it("fails with the module's error when one part fails, instead of exporting without it", async () => {
    const failing = () => Promise.reject({ kind: "Database", message: "base verrouillée" });
    await expect(gatherExport(reads({ parts: [...reads().parts, failing] }), Date.now())).rejects.toEqual({ kind: "Database", message: "base verrouillée" });
  });

  it("hands each part the time of the export", async () => {
    const seen = vi.fn(async () => []);
    await gatherExport(reads({ parts: [seen] }), 1_000_000_000_000);
    expect(seen).toHaveBeenCalledWith(1_000_000_000_000);
  });

  it("writes the manifest with the parts' counts, their files, the README and the profile", async () => {
    const at = new Date("2027-03-12T09:30:59.123Z");
    const archive = await buildExportArchive(await gatherExport(reads(), at.getTime()), at);
    const zip = await JSZip.loadAsync(archive);
    expect(Object.keys(zip.files).filter((name) => !zip.files[name].dir).sort()).toEqual([
      "README.txt",
      "manifest.json",
      "plan-action/actions.json",
      "scriva/documents.json",
      "settings/profile.json",
    ]);
    const manifest = await zip.file("manifest.json")!.async("string");
    expect(JSON.parse(manifest)).toEqual({
      schema_version: 1,
      exported_at: "2027-03-12T09:30:59.123Z",
      app_version: "1.0.2",
      counts: { scriva_documents: 1, plan_action_actions: 2 },
    });
    expect(manifest).toContain('\n  "schema_version": 1');
    expect(JSON.parse(await zip.file("scriva/documents.json")!.async("string"))[0].title).toBe("Rapport");
    expect(await zip.file("README.txt")!.async("string")).toContain("- scriva/documents.json\n- plan-action/actions.json\n- settings/profile.json");
    expect(exportFileName(at)).toBe("varelix-export-2027-03-12T09-30.zip");
  });
});

describe("saving the export archive", () => {
  const bytes = new Uint8Array([1, 2, 3]);
  const io = (choose: () => Promise<string | null>, write: () => Promise<void> = async () => undefined) => ({ choose, write, download: vi.fn() });

  it("tells a cancelled dialog from a write, and falls back to a download when the write fails", async () => {
    const { saveArchive } = await import("./DataExportSection");
    const cancelled = io(async () => null);
    expect(await saveArchive(bytes, "a.zip", cancelled)).toBe("cancelled");
    expect(cancelled.download).not.toHaveBeenCalled();
    expect(await saveArchive(bytes, "a.zip", io(async () => "/tmp/a.zip"))).toBe("written");
    const failing = io(async () => "/tmp/a.zip", () => Promise.reject(new Error("disque plein")));
    expect(await saveArchive(bytes, "a.zip", failing)).toBe("downloaded");
    expect(failing.download).toHaveBeenCalledWith(bytes, "a.zip");
  });
});
