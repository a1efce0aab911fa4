// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { useOverlays } from "../../app/overlays";
import { NOTE_CAPTURE_EVENT, NoteCaptureDialog } from "./NoteCaptureDialog";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../ipc/transport", () => transport);
const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn(), info: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

afterEach(() => {
  act(() => useOverlays.getState().close());
  vi.clearAllMocks();
});

function dialog() {
  return document.querySelector("[data-testid=note-capture-dialog]");
}

async function type(field: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value")?.set;
  await act(async () => {
    setter?.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function openAndFill(title: string, text: string) {
  const { i18n } = await renderScreen(<NoteCaptureDialog />);
  await act(async () => void (await i18n.loadNamespaces("notella")));
  expect(dialog()).toBeNull();
  await act(async () => void window.dispatchEvent(new Event(NOTE_CAPTURE_EVENT)));
  expect(dialog()).not.toBeNull();
  await type(dialog()!.querySelector("input")!, title);
  await type(dialog()!.querySelector("textarea")!, text);
}

async function save() {
  const button = [...dialog()!.querySelectorAll("button")].find((b) => b.textContent === "Enregistrer")!;
  await act(async () => button.click());
}

describe("note capture", () => {
  it("saves the title and text as a new note with a request id, then closes", async () => {
    transport.invoke.mockResolvedValue({ id: "n1", title: "Idée" });
    await openAndFill("Idée", "Appeler [[Alice]]");
    await save();
    expect(transport.invoke).toHaveBeenCalledWith("cmd_notella_create_note", {
      input: { title: "Idée", content_md: "Appeler [[Alice]]", content_text: "Appeler [[Alice]]" },
      requestId: expect.stringMatching(/^[A-Za-z0-9_-]{1,64}$/),
    });
    expect(dialog()).toBeNull();
    expect(toast.success).toHaveBeenCalledWith("Note « Idée » enregistrée");
  });

  it("shows a refusal and keeps what was typed", async () => {
    transport.invoke.mockRejectedValue({ kind: "InvalidInput", message: "title must not be empty" });
    await openAndFill("  ", "le texte");
    await save();
    expect(toast.error).toHaveBeenCalledWith("title must not be empty");
    expect(dialog()).not.toBeNull();
    expect(dialog()!.querySelector("textarea")!.value).toBe("le texte");
  });
});
