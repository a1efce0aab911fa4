// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { useActivity } from "../../app/activity";
import { useOverlays } from "../../app/overlays";
import { useRoutes } from "../../app/routes";
import { makeAction } from "../../test/factory";
import { ACTION_CAPTURE_EVENT, ActionCaptureDialog } from "./ActionCaptureDialog";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../ipc/transport", () => transport);
const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn(), info: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

afterEach(() => {
  act(() => useOverlays.getState().close());
  useActivity.setState({ current: null });
  vi.clearAllMocks();
});

const dialog = () => document.querySelector("[role=dialog]");
const button = (text: string) => [...dialog()!.querySelectorAll("button")].find((b) => b.textContent === text)!;

async function openAndType(title: string) {
  transport.invoke.mockImplementation(async (name: string) => {
    if (name === "cmd_plan_action_list_actions") return { actions: [], next_cursor: null, has_more: false };
    if (name === "cmd_plan_action_create_action") return makeAction({ id: "new", title });
    return null;
  });
  const { i18n } = await renderScreen(<ActionCaptureDialog />);
  await act(async () => void (await i18n.loadNamespaces("plan-action")));
  await act(async () => void window.dispatchEvent(new Event(ACTION_CAPTURE_EVENT)));
  // The dialog mounts after its texts load, which a loaded machine can take seconds to do.
  await vi.waitFor(() => expect(dialog()).not.toBeNull(), { timeout: 10_000 });
  const field = dialog()!.querySelector<HTMLInputElement>("input:not([type=checkbox])")!;
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value")?.set;
  await act(async () => {
    setter?.call(field, title);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const calls = (name: string) => transport.invoke.mock.calls.filter(([called]) => called === name);

describe("quick action capture", () => {
  it("anchors the new action to the artefact of the page it was asked from", async () => {
    act(() => useRoutes.getState().navigate("scriva"));
    useActivity.getState().report({ module: "scriva", sourceType: "scriva_doc", sourceId: "d1", label: "Rapport", deepLink: "d1" });
    await openAndType("  Relire  ");
    await act(async () => button("Créer").click());
    expect(calls("cmd_plan_action_create_action")[0]![1]).toMatchObject({ input: { title: "Relire" } });
    expect(calls("cmd_plan_action_add_source")[0]![1]).toEqual({
      source: {
        action_id: "new",
        source_type: "scriva_doc",
        source_id: "d1",
        source_label: "Rapport",
        source_deep_link: "d1",
        source_removed_at: null,
        is_primary: true,
        created_at: 0,
      },
    });
    expect(toast.success).toHaveBeenCalledWith("Action créée, ancrée à « Rapport ».");
    expect(dialog()).toBeNull();
  });

  it("creates without an anchor when the artefact belongs to another page", async () => {
    act(() => useRoutes.getState().navigate("home"));
    useActivity.getState().report({ module: "scriva", sourceType: "scriva_doc", sourceId: "d1", label: "Rapport", deepLink: "d1" });
    await openAndType("Idée");
    expect(dialog()!.textContent).toContain("Aucun artefact actif");
    await act(async () => button("Créer").click());
    expect(calls("cmd_plan_action_add_source")).toEqual([]);
    expect(toast.success).toHaveBeenCalledWith("Action créée.");
  });
});
