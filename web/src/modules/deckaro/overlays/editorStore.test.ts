// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import * as api from "../api";
import { chooseMaster, changeSlide, documentOverlay, documentSlidesChanged, onOverlaySaveFailure, openOverlays, redoOverlays, undoOverlays, useOverlayEditor } from "./editorStore";
import { newOverlayShape } from "./model";

vi.mock("../api", () => ({
  upsertSlideOverlay: vi.fn(),
  deleteSlideOverlay: vi.fn(),
  saveOverlaySettings: vi.fn(),
  loadOverlaySettings: vi.fn(),
  listSlideOverlays: vi.fn(),
}));
const mocked = vi.mocked(api);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const storedShapes = (call: number) => JSON.parse(mocked.upsertSlideOverlay.mock.calls[call][0].overlay_json).shapes.map((s: { id: string }) => s.id);

beforeEach(async () => {
  vi.resetAllMocks();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  mocked.loadOverlaySettings.mockResolvedValue(null);
  mocked.listSlideOverlays.mockResolvedValue([]);
  mocked.upsertSlideOverlay.mockResolvedValue({} as api.SlideOverlayRecord);
  await openOverlays("doc", ["Intro", "Plan"]);
});

describe("the overlay editor's changes", () => {
  it("store what undo and redo restore, like any other change", async () => {
    changeSlide(0, (o) => ({ ...o, shapes: [newOverlayShape("rect", "a")] }));
    await new Promise((resolve) => setTimeout(resolve, 450));
    changeSlide(0, (o) => ({ ...o, shapes: [...o.shapes, newOverlayShape("star", "b")] }));
    await settle();
    undoOverlays();
    await settle();
    expect(storedShapes(2)).toEqual(["a"]);
    redoOverlays();
    await settle();
    expect(storedShapes(3)).toEqual(["a", "b"]);
  });

  it("show a failed write to the user and keep the screen's state", async () => {
    const shown: string[] = [];
    onOverlaySaveFailure((text) => shown.push(text));
    mocked.saveOverlaySettings.mockRejectedValue({ kind: "DatabaseError", message: "disque plein" });
    chooseMaster("frame");
    await settle();
    expect(shown).toHaveLength(1);
    expect(shown[0]).toContain("disque plein");
    expect(useOverlayEditor.getState().saveError).toBe(shown[0]);
    expect(documentOverlay().masterId).toBe("frame");
  });

  it("move each slide's drawing with its slide and store both places", async () => {
    changeSlide(0, (o) => ({ ...o, notes: "Bonjour" }));
    await settle();
    documentSlidesChanged(["Plan", "Intro"]);
    await settle();
    expect(documentOverlay().slides[1].notes).toBe("Bonjour");
    expect(mocked.deleteSlideOverlay).toHaveBeenCalledWith("doc", 0);
    expect(mocked.upsertSlideOverlay.mock.calls.at(-1)![0].slide_index).toBe(1);
  });
});
