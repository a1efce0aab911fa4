// @vitest-environment jsdom
// The page's choices for a series that the page flow does not walk: cutting a series at an
// occurrence, editing the whole series from one occurrence, and a refusal in the user's words.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { useRoutes } from "../../app/routes";
import type { Event, EventOccurrence } from "./api";
import KaloraPage from "./KaloraPage";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined), transportKind: vi.fn(() => "none") }));
vi.mock("../../ipc/transport", () => transport);
const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn(), info: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

let unmount: (() => void) | null = null;
afterEach(() => {
  act(() => unmount?.());
  vi.clearAllMocks();
});

const DAY = 86_400_000;
const ID = "0190aa00bb00cc00dd00ee00ff001122";
const START = Date.UTC(2027, 0, 4, 9);
const series: Event = {
  id: ID,
  title: "Standup",
  description: null,
  location: null,
  starts_at: START,
  ends_at: START + 3_600_000,
  all_day: false,
  color_id: null,
  color_hex: "#123456",
  recurrence_rule: "FREQ=WEEKLY;BYDAY=MO,TH;COUNT=20",
  recurrence_exceptions: null,
  reminder_minutes: 10,
  metadata: '{"habit":true}',
  linkado_action_id: null,
  created_at: 1,
  updated_at: 1,
};
const thursday = START + 3 * DAY;
const occurrence: EventOccurrence = { event: series, occurrence_starts_at: thursday, occurrence_ends_at: thursday + 3_600_000, is_recurring: true, occurrence_id: `${ID}@${thursday}` };

const buttonNamed = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text);

async function openThursday(shown: EventOccurrence = occurrence) {
  transport.invoke.mockImplementation(async (name: string) => {
    if (name === "cmd_kalora_list_events") return [shown];
    if (name === "cmd_kalora_list_colors") return [];
    if (name === "cmd_kalora_update_event") return series;
    return null;
  });
  useRoutes.setState({ pendingDeepLink: { module: "kalora", target: occurrence.occurrence_id } });
  const { i18n, root } = await renderScreen(<KaloraPage />);
  unmount = () => root.unmount();
  await act(async () => void (await i18n.loadNamespaces("kalora")));
  await vi.waitFor(() => expect(document.querySelector("[data-testid=kalora-event-dialog]")).not.toBeNull(), { timeout: 10_000 });
}

const click = async (text: string) => {
  await vi.waitFor(() => expect(buttonNamed(text)).toBeDefined());
  await act(async () => buttonNamed(text)!.click());
};

const updates = () => transport.invoke.mock.calls.filter(([name]) => name === "cmd_kalora_update_event").map(([, args]) => args);

describe("a series opened on one occurrence", () => {
  it("deletes this and the following occurrences by ending the rule before it", async () => {
    await openThursday();
    await click("Supprimer…");
    await click("Cette occurrence et les suivantes");
    await vi.waitFor(() => expect(updates()).toHaveLength(1));
    expect(updates()[0]).toMatchObject({ id: ID, scope: "all", patch: { recurrence_rule: "FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20270107T085959Z", color_hex: "#123456", metadata: '{"habit":true}' } });
    expect(transport.invoke.mock.calls.some(([name]) => name === "cmd_kalora_delete_event")).toBe(false);
  });

  it("edits the whole series from the occurrence's times, keeping what the page does not show", async () => {
    await openThursday();
    await click("Enregistrer");
    await click("Toute la série");
    await vi.waitFor(() => expect(updates()).toHaveLength(1));
    expect(updates()[0]).toMatchObject({ patch: { starts_at: START, ends_at: START + 3_600_000, recurrence_rule: "FREQ=WEEKLY;BYDAY=MO,TH;COUNT=20", reminder_minutes: 10, color_hex: "#123456" } });
  });

  it("restores an excluded occurrence as a change of the series, without asking", async () => {
    const excluded = START + 7 * DAY;
    await openThursday({ ...occurrence, event: { ...series, recurrence_exceptions: `[${excluded}]` } });
    await click("Rétablir");
    await click("Enregistrer");
    await vi.waitFor(() => expect(updates()).toHaveLength(1));
    expect(updates()[0]).toMatchObject({ patch: { recurrence_exceptions: "[]" } });
  });

  it("shows a refusal of the back end in the user's words", async () => {
    await openThursday();
    transport.invoke.mockImplementation(async (name: string) => {
      if (name === "cmd_kalora_exclude_occurrence") throw { kind: "InvalidInput", message: `occurrence ${thursday} already excluded` };
      return [];
    });
    await click("Supprimer…");
    await click("Cette occurrence seulement");
    await vi.waitFor(() => expect(toast.error).toHaveBeenCalledWith("Cette occurrence est déjà retirée de la série."));
  });
});
