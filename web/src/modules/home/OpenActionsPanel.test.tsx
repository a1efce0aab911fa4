// @vitest-environment jsdom
// The home panel's count of actions to file, as the badge gives it.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { OpenActionsPanel } from "./OpenActionsPanel";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined), transportKind: vi.fn(() => "none") }));
vi.mock("../../ipc/transport", () => transport);

let unmount: (() => void) | null = null;
afterEach(() => {
  act(() => unmount?.());
  vi.clearAllMocks();
});

const stats = (orphan_count: number) => ({ total: 0, by_status: {}, by_priority: {}, overdue: 0, due_this_week: 0, orphan_count });

describe("open actions panel", () => {
  it.each([
    [7, "7"],
    [99, "99"],
    [100, "99+"],
    [1234, "99+"],
  ])("counts %d actions to file on the home panel as %s", async (count, shown) => {
    transport.invoke.mockImplementation(async (name: string) => {
      if (name === "cmd_plan_action_list_actions") return { actions: [], has_more: false, next_cursor: null };
      if (name === "cmd_plan_action_get_stats") return stats(count);
      return {};
    });
    const { root } = await renderScreen(<OpenActionsPanel />);
    unmount = () => root.unmount();
    await vi.waitFor(() => expect(document.querySelector("[data-testid=home-actions] [data-testid=count-badge]")?.textContent).toBe(shown));
  });
});
