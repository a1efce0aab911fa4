import { afterEach, describe, expect, it, vi } from "vitest";

import { invoke } from "./transport";

type Message = { cmd: string; args?: unknown; json?: string; text?: boolean };

/** The program's message handler, answering `answer` as its JSON text. */
function installHandler(answer: unknown) {
  const postMessage = vi.fn(async (_message: Message) => JSON.stringify(answer));
  (globalThis as { webkit?: unknown }).webkit = { messageHandlers: { invoke: { postMessage } } };
  return postMessage;
}

afterEach(() => {
  delete (globalThis as { webkit?: unknown }).webkit;
});

describe("the program's transport", () => {
  it("sends the arguments as their JSON text and raw bytes as they are", async () => {
    const postMessage = installHandler({ ok: 3 });
    const cells = [[0, 0, "=A2*2", "text"]];
    await expect(invoke("cmd_tabrio_set_cells_batch", { sheetId: "s", cells })).resolves.toBe(3);
    expect(postMessage.mock.calls[0]![0]).toEqual({ cmd: "cmd_tabrio_set_cells_batch", json: '{"sheetId":"s","cells":[[0,0,"=A2*2","text"]]}', text: true });

    const bytes = new Uint8Array([1, 2, 3]);
    await invoke("cmd_fs_write_file", bytes);
    expect(postMessage.mock.calls[1]![0]).toEqual({ cmd: "cmd_fs_write_file", args: bytes, text: true });
  });

  it("rejects with the error value that travels inside the answer", async () => {
    installHandler({ err: { kind: "NotFound", message: "sheet s" } });
    await expect(invoke("cmd_tabrio_list_cells", { sheetId: "s" })).rejects.toEqual({ kind: "NotFound", message: "sheet s" });
  });
});
