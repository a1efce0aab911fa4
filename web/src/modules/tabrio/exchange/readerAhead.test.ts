// The reader started ahead while the workbook list is shown: taken by the next read, and
// stopped only when no read took it.
import { afterEach, describe, expect, it, vi } from "vitest";
import { readWorkbookFile, readerAhead } from "./readWorkbook";

class FakeWorker {
  static made: FakeWorker[] = [];
  terminated = false;
  posted: unknown[] = [];
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: unknown = null;
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(message: unknown, transfer: Transferable[] = []) {
    this.posted.push(structuredClone(message, { transfer }));
    queueMicrotask(() => this.onmessage?.({ data: { err: "stopped here" } }));
  }
  terminate() {
    this.terminated = true;
  }
}

describe("the reader started ahead", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    FakeWorker.made = [];
  });

  it("reads the next file, and is stopped only when nothing took it", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const stop = readerAhead();
    expect(FakeWorker.made).toHaveLength(1);
    const bytes = new Uint8Array([1, 2]);
    await expect(readWorkbookFile(bytes, "a.csv", "fr")).rejects.toThrow("stopped here");
    expect(FakeWorker.made).toHaveLength(1);
    expect(FakeWorker.made[0]!.posted).toHaveLength(1);
    // The bytes went over whole, moved rather than copied.
    expect((FakeWorker.made[0]!.posted[0] as { bytes: Uint8Array }).bytes).toEqual(new Uint8Array([1, 2]));
    expect(bytes.byteLength).toBe(0);
    // A list shown again starts another; the first list's leaving stops nothing of it.
    const again = readerAhead();
    expect(FakeWorker.made).toHaveLength(2);
    stop();
    expect(FakeWorker.made[1]!.terminated).toBe(false);
    // A reader no read took is stopped when its list goes, and the next read starts its own.
    again();
    expect(FakeWorker.made[1]!.terminated).toBe(true);
    await expect(readWorkbookFile(new Uint8Array([1]), "a.csv", "fr")).rejects.toThrow("stopped here");
    expect(FakeWorker.made).toHaveLength(3);
  });
});
