import { afterEach, describe, expect, it, vi } from "vitest";

import { writeBinaryFile } from "./dialog";

afterEach(() => {
  delete (globalThis as { webkit?: unknown }).webkit;
});

/** The calls the program's message handler was given, each with its arguments read back. */
function installHandler() {
  const calls: { path: string; base64: string; offset?: number; more?: boolean; write?: string }[] = [];
  // As the shell does: a first piece that more follow is answered with the write's id.
  const postMessage = vi.fn(async (message: { cmd: string; json: string }) => {
    expect(message.cmd).toBe("plugin:fs|write_file");
    const call = JSON.parse(message.json);
    calls.push(call);
    return JSON.stringify({ ok: call.more && call.write === undefined ? { write: "w7" } : null });
  });
  (globalThis as { webkit?: unknown }).webkit = { messageHandlers: { invoke: { postMessage } } };
  return calls;
}

describe("writing a file the user chose", () => {
  it("sends a big file in pieces that join, by their offsets, into its bytes; a small one whole", async () => {
    const calls = installHandler();
    // Not a multiple of 3 bytes, so the last piece ends on padding.
    const bytes = Uint8Array.from({ length: 10_000_001 }, (_, i) => (i * 31 + (i >> 8)) & 255);
    await writeBinaryFile("/tmp/classeur.ods", bytes);
    expect(calls.length).toBeGreaterThan(2);
    expect(calls.map((c) => c.more ?? false)).toEqual([...calls.slice(1).map(() => true), false]);
    expect(calls.map((c) => c.write)).toEqual([undefined, ...calls.slice(1).map(() => "w7")]);
    const joined = new Uint8Array(bytes.length);
    for (const c of calls) {
      expect(c.path).toBe("/tmp/classeur.ods");
      joined.set(Buffer.from(c.base64, "base64"), c.offset);
    }
    expect(calls.at(-1)!.offset! + Buffer.from(calls.at(-1)!.base64, "base64").length).toBe(bytes.length);
    expect(Buffer.from(joined).equals(Buffer.from(bytes))).toBe(true);

    calls.length = 0;
    await writeBinaryFile("/tmp/petit.xlsx", { base64: "UEsDBA==" });
    expect(calls).toEqual([{ path: "/tmp/petit.xlsx", base64: "UEsDBA==" }]);
  });
});
