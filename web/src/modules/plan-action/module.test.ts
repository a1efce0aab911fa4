import { describe, expect, it, vi } from "vitest";
import { makeAction } from "../../test/factory";
import { allActions } from "./module";

const invoke = vi.hoisted(() => vi.fn());
vi.mock("../../ipc/transport", () => ({ invoke, listen: vi.fn() }));

describe("every action, for the export and the search", () => {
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
});
