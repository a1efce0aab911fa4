import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Note, NotePatch } from "./api";
import { NoteSaver, patchOf, RETRY_DELAY_MS, SAVE_DELAY_MS, type SaveStatus } from "./noteSaver";

const note = (id: string): Note => ({ id, title: "t", content_md: "", content_text: null, color_id: null, color_hex: null, created_at: 1, updated_at: 1, deleted_at: null, pinned: false });

function setUp(update: (patch: NotePatch) => Promise<void>) {
  const statuses: SaveStatus["state"][] = [];
  const calls: NotePatch[] = [];
  const saver = new NoteSaver("n1", {
    update: async (id, patch) => {
      calls.push(patch);
      await update(patch);
      return note(id);
    },
    onStatus: (status) => statuses.push(status.state),
  });
  return { saver, statuses, calls };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("note autosave", () => {
  it("sends a burst of edits as one update with the plain text beside the Markdown", async () => {
    const { saver, statuses, calls } = setUp(async () => {});
    saver.record({ content: "a" });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 1);
    saver.record({ title: "  Plan  " });
    saver.record({ content: "voir **[[Alpha|A]]**" });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 1);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual([{ title: "Plan", content_md: "voir **[[Alpha|A]]**", content_text: "voir A" }]);
    expect(statuses.at(-1)).toBe("saved");
  });

  it("keeps a failed change under newer edits and sends it again on its own", async () => {
    let fail = true;
    const { saver, statuses, calls } = setUp(async () => {
      if (fail) throw { kind: "SessionRequired" };
    });
    saver.record({ title: "Old", content: "first" });
    expect(await saver.flush()).toBe(false);
    expect(statuses.at(-1)).toBe("error");
    saver.record({ content: "second" });
    fail = false;
    await vi.advanceTimersByTimeAsync(Math.max(RETRY_DELAY_MS, SAVE_DELAY_MS));
    expect(calls.at(-1)).toEqual({ title: "Old", content_md: "second", content_text: "second" });
    expect(statuses.at(-1)).toBe("saved");
    expect(saver.hasUnsaved).toBe(false);
  });

  it("never has two updates in flight: a colour waits for the edit before it", async () => {
    const order: string[] = [];
    let release: () => void = () => {};
    const { saver } = setUp(
      (patch) =>
        new Promise<void>((resolve) => {
          order.push(patch.content_md !== undefined ? "content" : "colour");
          release = resolve;
        }),
    );
    saver.record({ content: "x" });
    const first = saver.flush();
    await vi.advanceTimersByTimeAsync(0);
    saver.record({ colors: { color_id: 3 } });
    const second = saver.flush();
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(["content"]);
    release();
    await first;
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(["content", "colour"]);
    release();
    expect(await second).toBe(true);
  });

  it.each([
    ["a blank title is held back", { title: " \u00a0" }, null],
    ["a title over 500 bytes is held back", { title: "é".repeat(251) }, null],
    ["500 bytes pass", { title: "é".repeat(250) }, { title: "é".repeat(250) }],
    ["a held-back title leaves the content to go", { title: "", content: "x" }, { content_md: "x", content_text: "x" }],
  ])("%s", (_name, change, patch) => {
    expect(patchOf(change)).toEqual(patch);
  });
});
