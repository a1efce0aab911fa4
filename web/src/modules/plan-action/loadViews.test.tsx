// @vitest-environment jsdom
// What the user sees when the inbox cannot be read: its error, not "empty".
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { makeAction } from "../../test/factory";
import PlanActionPage from "./PlanActionPage";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined), transportKind: vi.fn(() => "none") }));
vi.mock("../../ipc/transport", () => transport);

let unmount: (() => void) | null = null;
afterEach(() => {
  act(() => unmount?.());
  vi.clearAllMocks();
});

const stats = (orphan_count: number) => ({ total: 0, by_status: {}, by_priority: {}, overdue: 0, due_this_week: 0, orphan_count });

describe("action plan views", () => {
  it("shows the inbox's load error in the inbox, not an empty inbox", async () => {
    transport.invoke.mockImplementation(async (name: string, args: { request?: { filter?: { orphan_only?: boolean } } }) => {
      if (name === "cmd_plan_action_list_actions") {
        if (args.request?.filter?.orphan_only) throw { kind: "DatabaseError", message: "disk I/O error" };
        return { actions: [makeAction({ title: "Classée" })], has_more: false, next_cursor: null };
      }
      if (name === "cmd_plan_action_get_stats") return stats(0);
      return name === "cmd_plan_action_list_sources_for_actions" ? {} : [];
    });
    const { root } = await renderScreen(<PlanActionPage />);
    unmount = () => root.unmount();
    await vi.waitFor(() => expect(document.body.textContent).toContain("Classée"));
    expect(document.querySelector('[role="alert"]')).toBeNull();

    const inboxTab = [...document.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent?.startsWith("Boîte de réception")) as HTMLButtonElement;
    act(() => inboxTab.click());
    await vi.waitFor(() => expect(document.querySelector('[role="alert"]')?.textContent).toContain("disk I/O error"));
    expect(document.body.textContent).not.toContain("Boîte de réception vide.");
  });
});
