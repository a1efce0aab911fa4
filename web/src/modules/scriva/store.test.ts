// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { makeDocument, makeSnapshot } from "../../test/factory";
import { flushPendingSaves } from "../../app/pendingSaves";
import { documentSchema } from "./editor/schema";
import { closeDocument, leavePage, openDocument, recordContent, resetScriva, useScriva, withEditingPaused } from "./store";

const transport = vi.hoisted(() => ({ invoke: vi.fn(async (_name: string, _args?: unknown): Promise<unknown> => null), listen: vi.fn(() => () => {}) }));
vi.mock("../../ipc/transport", () => transport);

const answers = (table: Record<string, (args: unknown) => unknown>) =>
  transport.invoke.mockImplementation(async (name, args) => {
    const answer = table[name];
    if (!answer) throw new Error(`unexpected ${name}`);
    return answer(args);
  });
const called = (name: string) => transport.invoke.mock.calls.filter(([called]) => called === name);
const text = (value: string) => documentSchema.node("doc", null, [documentSchema.node("paragraph", null, [documentSchema.text(value)])]);

afterEach(() => {
  resetScriva();
  transport.invoke.mockReset();
});

describe("documents page state", () => {
  it("keeps an unreadable stored content as a version before the editor may overwrite it", async () => {
    answers({
      cmd_scriva_get_document: () => makeDocument({ id: "d1", content_json: "{not a document" }),
      cmd_scriva_create_snapshot: () => makeSnapshot(),
    });
    await openDocument("d1", () => {});
    expect(called("cmd_scriva_create_snapshot")[0][1]).toEqual({ input: { document_id: "d1", kind: "auto", label: null } });
    expect(useScriva.getState()).toMatchObject({ opened: { readable: false }, editable: true });
  });

  it.each([
    ["opened", () => makeDocument({ id: "d1" }), { opened: { document: { id: "d1" } } }],
    ["gone", () => null, { opened: null }],
    ["failed", () => Promise.reject({ kind: "DatabaseError", message: "disk full" }), { opened: null }],
  ])("leaves the list busy only while a document opens (%s), the editor prepared meanwhile, and the list is drawn once with the editor", async (_case, answer, state) => {
    answers({ cmd_scriva_get_document: answer });
    const listed = makeDocument({ id: "d1", title: "Listé" });
    useScriva.setState({ documents: [makeDocument({ id: "d0" }), listed] });
    const seen: { busy: boolean; opened: boolean; preparing: string | null }[] = [];
    const release = useScriva.subscribe((s) => seen.push({ busy: s.busy, opened: s.opened !== null, preparing: s.preparing?.title ?? null }));
    await openDocument("d1", () => {});
    release();
    expect(useScriva.getState()).toMatchObject({ busy: false, preparing: null, ...state });
    // The listed document is prepared while the list is busy, and only then.
    expect(seen).toContainEqual({ busy: true, opened: false, preparing: "Listé" });
    expect(seen.filter((s) => s.preparing !== null).every((s) => s.busy && !s.opened)).toBe(true);
    // No state where the list is shown again, no longer busy, before the editor replaces it.
    if (useScriva.getState().opened) expect(seen).not.toContainEqual({ busy: false, opened: false, preparing: null });
  });

  it("opens an unreadable document read-only when it could not be kept", async () => {
    answers({
      cmd_scriva_get_document: () => makeDocument({ id: "d1", content_json: "{not a document" }),
      cmd_scriva_create_snapshot: () => Promise.reject({ kind: "DatabaseError", message: "disk full" }),
    });
    await openDocument("d1", () => {});
    expect(useScriva.getState().editable).toBe(false);
  });

  it("stays on a document whose last save fails, and the quit handshake still sends it", async () => {
    let failing = true;
    answers({
      cmd_scriva_get_document: () => makeDocument({ id: "d1" }),
      cmd_scriva_update_document: () => (failing ? Promise.reject({ kind: "SessionRequired" }) : makeDocument({ id: "d1", updated_at: 2 })),
      cmd_scriva_list_document_heads: () => [],
    });
    await openDocument("d1", () => {});
    recordContent(text("unsaved words"));
    expect(await closeDocument()).toBe(false);
    expect(useScriva.getState()).toMatchObject({ opened: { document: { id: "d1" } }, saveStatus: { state: "error" } });

    failing = false;
    await flushPendingSaves();
    expect(called("cmd_scriva_update_document").at(-1)?.[1]).toMatchObject({ id: "d1", patch: { content_text: "unsaved words" } });
    expect(useScriva.getState().saveStatus.state).toBe("saved");
  });

  it("sends the pending edits of a document when another one is opened", async () => {
    answers({
      cmd_scriva_get_document: (args) => makeDocument({ id: (args as { id: string }).id }),
      cmd_scriva_update_document: (args) => makeDocument({ id: (args as { id: string }).id }),
    });
    await openDocument("d1", () => {});
    recordContent(text("typed in d1"));
    await openDocument("d2", () => {});
    await vi.waitFor(() => expect(called("cmd_scriva_update_document")).toHaveLength(1));
    expect(called("cmd_scriva_update_document")[0][1]).toMatchObject({ id: "d1", patch: { content_text: "typed in d1" } });
  });

  it("keeps a document opened while the page left before was still saving", async () => {
    let release: (value: unknown) => void = () => {};
    answers({
      cmd_scriva_get_document: (args) => makeDocument({ id: (args as { id: string }).id }),
      cmd_scriva_update_document: (args) => new Promise((resolve) => (release = () => resolve(makeDocument({ id: (args as { id: string }).id })))),
    });
    await openDocument("d1", () => {});
    recordContent(text("typed in d1"));
    // The page is left while d1 saves, and shown again on a search hit for d2.
    const left = leavePage();
    await vi.waitFor(() => expect(called("cmd_scriva_update_document")).toHaveLength(1));
    await openDocument("d2", () => {});
    release(null);
    await left;
    expect(useScriva.getState().opened?.document.id).toBe("d2");
  });

  it("keeps the text read-only while a restore or a derivation runs", async () => {
    const seen: boolean[] = [];
    await withEditingPaused(async () => seen.push(useScriva.getState().editable));
    await expect(withEditingPaused(() => Promise.reject(new Error("failed")))).rejects.toThrow("failed");
    expect(seen).toEqual([false]);
    expect(useScriva.getState().editable).toBe(true);
  });
});
