// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../../test/renderScreen";
import { finishMasterEditing, openOverlays, startMasterEditing } from "./editorStore";
import { OverlayEditor } from "./OverlayEditor";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../../ipc/transport", () => transport);
const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn(), info: vi.fn() }));
vi.mock("sonner", () => ({ toast }));

const calls = (name: string) => transport.invoke.mock.calls.filter(([called]) => called === name).map(([, args]) => args);
const click = (el: Element) => act(async () => void el.dispatchEvent(new MouseEvent("click", { bubbles: true })));
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text)!;

beforeEach(() => {
  vi.clearAllMocks();
  transport.invoke.mockImplementation(async (name: string) => (name === "cmd_deckaro_list_slide_overlays" ? [] : null));
});

describe("the overlay editor", () => {
  it("adds a shape on the current slide, stores it, and shows a refused write", async () => {
    await openOverlays("doc", ["Intro", "Suite"]);
    const { i18n } = await renderScreen(<OverlayEditor slideIndex={1} slideCount={2} slide={<h1>Suite</h1>} onSlideIndex={() => undefined} />);
    await act(async () => void (await i18n.loadNamespaces("deckaro-overlays")));
    await click(button("Étoile"));
    expect(toast.success).toHaveBeenCalledWith("Étoile ajoutée.");
    expect(document.querySelectorAll("[data-testid=overlay-canvas] [data-shape]")).toHaveLength(1);
    const stored = calls("cmd_deckaro_upsert_slide_overlay") as { input: { slide_index: number; overlay_json: string } }[];
    expect(stored[0].input.slide_index).toBe(1);
    expect(JSON.parse(stored[0].input.overlay_json).shapes[0].type).toBe("star");

    transport.invoke.mockRejectedValue({ kind: "DatabaseError", message: "disque plein" });
    await click(button("Dupliquer"));
    expect(toast.error).toHaveBeenCalledWith(expect.stringContaining("disque plein"));
    expect(document.querySelectorAll("[data-testid=overlay-canvas] [data-shape]")).toHaveLength(2);
  });
});

describe("the overlay editor's dialogs", () => {
  it("inserts a picture chosen in the native open dialog and clears the slide after the program's own question", async () => {
    const confirm = vi.spyOn(window, "confirm");
    transport.invoke.mockImplementation(async (name: string, args: { options?: { filters?: unknown } }) => {
      if (name === "plugin:dialog|open") return (expect(args.options?.filters).toEqual([{ name: "Image", extensions: ["png", "jpg", "jpeg", "gif", "webp", "svg"] }]), "/home/ines/Images/plan.webp");
      if (name === "plugin:fs|read_file") return "UklGRg=="; // "RIFF"
      return name === "cmd_deckaro_list_slide_overlays" ? [] : null;
    });
    await openOverlays("doc", ["Intro"]);
    const { i18n } = await renderScreen(<OverlayEditor slideIndex={0} slideCount={1} slide={<h1>Intro</h1>} onSlideIndex={() => undefined} />);
    await act(async () => void (await i18n.loadNamespaces("deckaro-overlays")));
    await click(button("Image"));
    const stored = () => (calls("cmd_deckaro_upsert_slide_overlay") as { input: { overlay_json: string } }[]).map((c) => JSON.parse(c.input.overlay_json));
    expect(stored().at(-1).shapes[0]).toMatchObject({ type: "image", imageData: "data:image/webp;base64,UklGRg==" });
    expect(toast.success).toHaveBeenCalledWith("Image insérée.");

    await click(button("Vider la slide"));
    expect(document.querySelector("[data-testid=overlay-confirm-clear]")).not.toBeNull();
    await click(button("Effacer"));
    expect(stored().at(-1).shapes).toEqual([]);
    expect(confirm).not.toHaveBeenCalled();
  });
});

describe("master editing", () => {
  it("veils the slide's text in the theme's background and locks the slide navigation", async () => {
    await openOverlays("doc", ["Intro", "Suite"]);
    const { i18n } = await renderScreen(<OverlayEditor slideIndex={0} slideCount={2} slide={<h1>Intro</h1>} veil="FDF4FF" onSlideIndex={() => undefined} />);
    await act(async () => void (await i18n.loadNamespaces("deckaro-overlays")));
    expect(document.querySelector("[data-testid=master-veil]")).toBeNull();
    await act(async () => startMasterEditing());
    const veil = document.querySelector<HTMLElement>("[data-testid=master-veil]")!;
    expect([veil.style.background, veil.style.opacity]).toEqual(["rgb(253, 244, 255)", "0.55"]);
    expect(button("Slide suivante").disabled).toBe(true);
    await act(async () => finishMasterEditing());
    expect(document.querySelector("[data-testid=master-veil]")).toBeNull();
  });
});
