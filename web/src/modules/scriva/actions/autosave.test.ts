import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeDocument } from "../../../test/factory";
import type { DocumentPatch } from "../api";
import { documentSchema } from "../editor/schema";
import { serializeContent } from "../editor/content";
import { DocumentAutosave, RETRY_DELAY_MS, SAVE_DELAY_MS, type SaveStatus } from "./autosave";

const docOf = (text: string) => documentSchema.node("doc", null, [documentSchema.node("paragraph", null, text ? [documentSchema.text(text)] : [])]);

function setUp(update: (id: string, patch: DocumentPatch) => Promise<unknown>) {
  const statuses: SaveStatus["state"][] = [];
  const calls: DocumentPatch[] = [];
  const autosave = new DocumentAutosave("d1", {
    update: async (id, patch) => {
      calls.push(patch);
      await update(id, patch);
      return makeDocument({ id });
    },
    serialize: serializeContent,
    onStatus: (status) => statuses.push(status.state),
  });
  return { autosave, statuses, calls };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("document autosave", () => {
  it("sends a burst of edits as one update once the delay has passed, the title trimmed", async () => {
    const { autosave, statuses, calls } = setUp(async () => {});
    autosave.record({ doc: docOf("a") });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 1);
    autosave.record({ title: "  Plan  " });
    autosave.record({ doc: docOf("ab") });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 1);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual([{ title: "Plan", ...serializeContent(docOf("ab")) }]);
    expect(statuses.at(-1)).toBe("saved");
  });

  it("keeps a failed change, shows the failure, and sends it again with the newer edits", async () => {
    let fail = true;
    const { autosave, statuses, calls } = setUp(async () => {
      if (fail) throw { kind: "SessionRequired" };
    });
    autosave.record({ title: "Old", doc: docOf("first") });
    expect(await autosave.flush()).toBe(false);
    expect(statuses.at(-1)).toBe("error");
    expect(autosave.hasUnsaved).toBe(true);

    autosave.record({ doc: docOf("second") });
    fail = false;
    expect(await autosave.flush()).toBe(true);
    expect(calls.at(-1)).toEqual({ title: "Old", ...serializeContent(docOf("second")) });
    expect(statuses.at(-1)).toBe("saved");
  });

  it("retries on its own after a failure", async () => {
    let fail = true;
    const { autosave, calls } = setUp(async () => {
      if (fail) throw new Error("offline");
    });
    autosave.record({ doc: docOf("x") });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    fail = false;
    await vi.advanceTimersByTimeAsync(RETRY_DELAY_MS);
    expect(calls).toHaveLength(2);
    expect(autosave.hasUnsaved).toBe(false);
  });

  it("never has two updates in flight: an edit made during a send goes after it", async () => {
    const releases: (() => void)[] = [];
    let inFlight = 0;
    let most = 0;
    const { autosave, calls } = setUp(async () => {
      most = Math.max(most, ++inFlight);
      await new Promise<void>((resolve) => releases.push(resolve));
      inFlight--;
    });
    autosave.record({ doc: docOf("one") });
    const first = autosave.flush();
    await vi.advanceTimersByTimeAsync(0);
    autosave.record({ doc: docOf("two") });
    const second = autosave.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toHaveLength(1);
    releases.shift()!();
    await first;
    await vi.advanceTimersByTimeAsync(0);
    releases.shift()!();
    expect(await second).toBe(true);
    expect(most).toBe(1);
    expect(calls.map((patch) => patch.content_text)).toEqual(["one", "two"]);
  });

  it("sends no update for a title the back end would refuse, and says saved", async () => {
    const { autosave, statuses, calls } = setUp(async () => {});
    autosave.record({ title: "   " });
    expect(await autosave.flush()).toBe(true);
    expect(calls).toEqual([]);
    expect(statuses.at(-1)).toBe("saved");
  });
});
