import { describe, expect, it, vi } from "vitest";
import { makeDocument, makeSnapshot } from "../../../test/factory";
import { restoreVersion, takeMilestone, UnsavedChanges, type VersionDeps } from "./versions";

function deps(over: Partial<VersionDeps> = {}) {
  const order: string[] = [];
  const all: VersionDeps = {
    flush: vi.fn(async () => (order.push("flush"), true)),
    createSnapshot: vi.fn(async (input) => (order.push(`create:${input.kind}`), makeSnapshot({ kind: input.kind ?? "manual" }))),
    restoreSnapshot: vi.fn(async () => (order.push("restore"), makeDocument())),
    ...over,
  };
  return { all, order };
}

describe("document versions", () => {
  it("restores after saving the edits and keeping the current state as an automatic version", async () => {
    const { all, order } = deps();
    await restoreVersion(all, "d1", "s1");
    expect(order).toEqual(["flush", "create:auto", "restore"]);
    expect(all.createSnapshot).toHaveBeenCalledWith({ document_id: "d1", kind: "auto", label: null });
    expect(all.restoreSnapshot).toHaveBeenCalledWith("s1");
  });

  it.each([
    ["the edits cannot be saved", { flush: async () => false }, UnsavedChanges],
    ["the current state cannot be kept", { createSnapshot: async () => Promise.reject({ kind: "DatabaseError", message: "disk" }) }, Object],
  ])("restores nothing when %s", async (_case, over, error) => {
    const { all } = deps(over as Partial<VersionDeps>);
    await expect(restoreVersion(all, "d1", "s1")).rejects.toBeInstanceOf(error);
    expect(all.restoreSnapshot).not.toHaveBeenCalled();
  });

  it("takes a milestone of the saved state, its label trimmed and a blank one left out", async () => {
    const { all, order } = deps();
    await takeMilestone(all, "d1", "  Chapitre 1 ");
    await takeMilestone(all, "d1", "   ");
    expect(order).toEqual(["flush", "create:manual", "flush", "create:manual"]);
    expect(vi.mocked(all.createSnapshot).mock.calls.map(([input]) => input.label)).toEqual(["Chapitre 1", null]);
  });
});
