// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TFunction } from "i18next";
import { makeFsEntry } from "../../test/factory";
import { useActivity } from "../../app/activity";
import { navigate, openPage, runSearch, setQuery, openSearch, useFoldane } from "./store";

const transport = vi.hoisted(() => ({ invoke: vi.fn(async (_name: string, _args?: unknown): Promise<unknown> => null), listen: vi.fn(() => () => {}) }));
vi.mock("../../ipc/transport", () => transport);
vi.mock("sonner", () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn() } }));

type Answer = (args: Record<string, unknown>) => unknown;
let table: Record<string, Answer> = {};
const quiet: Record<string, Answer> = {
  cmd_foldane_list_disks: () => [],
  cmd_foldane_is_first_launch: () => false,
  cmd_foldane_list_folder_colors: () => [],
  cmd_foldane_resolve_folder_colors: ({ folderCanonicalPaths }) => (folderCanonicalPaths as string[]).map(() => null),
  cmd_plan_action_count_by_source_paths: () => ({}),
  cmd_foldane_watch_folder: () => null,
  cmd_foldane_stop_watch: () => null,
  cmd_foldane_resolve_or_index_folder: () => "folder-id",
  cmd_foldane_resolve_file_id: () => "file-id",
};
const called = (name: string) => transport.invoke.mock.calls.filter(([n]) => n === name).map(([, args]) => args);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
/** An answer the test releases when it wants. */
function deferred<T>() {
  let release!: (value: T) => void;
  const promise = new Promise<T>((resolve) => (release = resolve));
  return { promise, release };
}

let close: () => void;
beforeEach(() => {
  table = {};
  transport.invoke.mockImplementation(async (name, args) => {
    const answer = table[name] ?? quiet[name];
    if (!answer) throw new Error(`unexpected ${name}`);
    return answer((args ?? {}) as Record<string, unknown>);
  });
  close = openPage(((key: string) => key) as unknown as TFunction);
});
afterEach(() => {
  close();
  transport.invoke.mockReset();
});

describe("explorer page state", () => {
  it("knows a folder by its canonical path: the same folder through another spelling is neither rescanned nor watched twice", async () => {
    table.cmd_foldane_scan_folder = () => ({ canonical_path: "/data", parent: "/", items: [] });
    navigate("/data/");
    await settle();
    navigate("/data");
    await settle();
    expect(called("cmd_foldane_scan_folder")).toEqual([{ path: "/data/" }]);
    expect(called("cmd_foldane_watch_folder")).toEqual([{ path: "/data" }]);
    expect(useFoldane.getState().current).toBe("/data");
    expect(new Set(called("cmd_foldane_resolve_or_index_folder"))).toEqual(new Set([{ canonicalPath: "/data" }]));
    expect(useActivity.getState().current).toMatchObject({ module: "foldane", sourceType: "foldane_folder", sourceId: "folder-id", label: "data", deepLink: "/data" });
  });

  it("drops the listing of a folder the user already left", async () => {
    const slow = deferred<unknown>();
    table.cmd_foldane_scan_folder = ({ path }) => (path === "/a" ? slow.promise : { canonical_path: "/b", parent: "/", items: [] });
    navigate("/a");
    navigate("/b");
    await settle();
    slow.release({ canonical_path: "/a", parent: "/", items: [makeFsEntry()] });
    await settle();
    expect(useFoldane.getState()).toMatchObject({ current: "/b", listing: { canonical_path: "/b" } });
  });

  it.each([
    ["selects a pending file once its folder lists it", ["/a/x.txt"], "/a/x.txt"],
    ["selects nothing when the file has gone", [], null],
  ])("%s", async (_, present, selected) => {
    table.cmd_foldane_scan_folder = () => ({ canonical_path: "/a", parent: "/", items: present.map((path) => makeFsEntry({ canonical_path: path })) });
    navigate("/a", "/a/x.txt");
    await settle();
    expect(useFoldane.getState()).toMatchObject({ selection: selected, pending: null });
  });

  it("never lets an older query's answer replace newer results", async () => {
    const older = deferred<unknown>();
    table.cmd_foldane_search = ({ query }) => (query === "ab" ? older.promise : [{ name: "abc" }]);
    openSearch();
    setQuery("ab");
    const first = runSearch();
    setQuery("abc ");
    await runSearch();
    older.release([{ name: "ab" }]);
    await first;
    expect(useFoldane.getState().results).toEqual([{ name: "abc" }]);
    expect(called("cmd_foldane_search").at(-1)).toEqual({ query: "abc", scope: { kind: "all_disks" }, limit: null });
  });
});

describe("disk list", () => {
  it("asks once more after 4 s without an answer, and only the second answer counts", async () => {
    close();
    vi.useFakeTimers();
    try {
      const disk = { label: "Racine", root_path: "/", kind: "internal" };
      let calls = 0;
      table.cmd_foldane_list_disks = () => (++calls === 1 ? new Promise(() => {}) : [disk]);
      close = openPage(((key: string) => key) as unknown as TFunction);
      await vi.advanceTimersByTimeAsync(3_999);
      expect(calls).toBe(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(calls).toBe(2);
      expect(useFoldane.getState().disks).toEqual([disk]);
    } finally {
      vi.useRealTimers();
    }
  });
});
