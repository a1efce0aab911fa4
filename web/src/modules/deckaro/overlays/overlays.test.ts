// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import * as api from "../api";
import { buildTimeline, initialSteps } from "../presenter/timeline";
import { align, animationOrder, elbowOffsetAt, quickStylePatch, reattachConnectorEnd, textTypedInPlace, deleteShapes, distribute, imageMediaType, moveAnimation, removeAnimation, moveShapes, movedPosition, readHexColor, resizeShape, setAnimationEffect, updateShape } from "./editing";
import { followSlides } from "./follow";
import { connectorRoute, contrastColor, dashPattern, nearestAnchor, shapeTextLines } from "./geometry";
import { currentOverlay, recordOverlayChange, redoOverlay, startOverlayHistory, undoOverlay } from "./history";
import { decorationsInForce, EMPTY_DOCUMENT_OVERLAY, MASTER_IDS, newOverlayShape, withMaster, withMasterShapes, withSlideOverlay, type DocumentOverlay, type OverlayShape, type SlideOverlay } from "./model";
import { overlaySvgText } from "./overlaySvg";
import { parseSlideOverlay } from "./read";
import { fitView, handleScale, zoomAbout } from "./viewport";
import { fetchDocumentOverlay, loadDocumentOverlay, moveLegacyCopy, storeDifference } from "./store";

vi.mock("../api", () => ({
  upsertSlideOverlay: vi.fn(),
  deleteSlideOverlay: vi.fn(),
  saveOverlaySettings: vi.fn(),
  loadOverlaySettings: vi.fn(),
  listSlideOverlays: vi.fn(),
}));
const mocked = vi.mocked(api);

const shape = (id: string, over: Partial<OverlayShape> = {}): OverlayShape => ({ ...newOverlayShape("rect", id), ...over });
const overlayOf = (...shapes: OverlayShape[]): SlideOverlay => ({ shapes, connectors: [] });

beforeEach(() => {
  vi.resetAllMocks();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  localStorage.clear();
});

describe("shapes and masters", () => {
  it("makes new shapes centred with their kind's defaults and a version-4 id", () => {
    const box = newOverlayShape("textBox");
    expect(box).toMatchObject({ x: 35, y: 46, width: 30, height: 8, strokeWidth: 0, text: "Texte" });
    expect(box.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(newOverlayShape("callout").text).toBe("Note");
    expect(newOverlayShape("rect").text).toBeUndefined();
  });

  it("offers only the masters the store accepts, and a customised master wins until another is chosen", () => {
    expect(MASTER_IDS).toEqual(["blank", "titleBar", "footerStrip", "cornerAccent", "frame"]);
    const framed = withMaster(EMPTY_DOCUMENT_OVERLAY, "frame");
    expect(decorationsInForce(framed)).toHaveLength(4);
    const custom = withMasterShapes(framed, [shape("m")]);
    expect(decorationsInForce(custom).map((s) => s.id)).toEqual(["m"]);
    expect(withMaster(custom, "titleBar")).toEqual({ slides: {}, masterId: "titleBar" });
  });
});

describe("drawing", () => {
  it("wraps text by words and leaves an overlong word alone on its line", () => {
    const word = "x".repeat(40);
    expect(shapeTextLines(word, { x: 0, y: 0, w: 10, h: 10 }).lines).toEqual([word]);
    expect(shapeTextLines("un deux trois\n\nquatre", { x: 0, y: 0, w: 10, h: 10 }).lines).toEqual(["un deux", "trois", "", "quatre"]);
  });

  it("picks the contrast colour, the dash patterns and the elbow's first leg", () => {
    expect([contrastColor("FFFFFF"), contrastColor("1E3A8A"), contrastColor("#FFF")]).toEqual(["111111", "FAFAFA", "111111"]);
    expect([dashPattern("dashed", 0.15625), dashPattern("dotted", 0), dashPattern(undefined, 1)]).toEqual(["0.63 0.39", "0.01 0.11", null]);
    const a = shape("a", { x: 10, y: 10, width: 10, height: 10 });
    const b = shape("b", { x: 12, y: 80, width: 10, height: 10 });
    const route = connectorRoute({ id: "conn-1", from: { shapeId: "a", anchor: "center" }, to: { shapeId: "b", anchor: "top" }, style: "arrow", strokeColor: "3B82F6", strokeWidth: 0.15625, routing: "elbow" }, [a, b]);
    expect(route!.points[1].x).toBe(route!.points[0].x);
    expect(connectorRoute({ id: "c", from: { shapeId: "a", anchor: "top" }, to: { shapeId: "gone", anchor: "top" }, style: "line", strokeColor: "000000", strokeWidth: 1 }, [a])).toBeNull();
  });

  it("escapes or checks every stored value it writes into the exported SVG", () => {
    const hostile = {
      ...shape('a"><script>alert(1)</script>'),
      text: "<b>&'\"",
      fillColor: '"/><script>x</script>',
      strokeWidth: '1" onload="x' as unknown as number,
      fontFamily: "default\"><img src=x onerror=alert(1)>",
      shadow: true,
    };
    const svg = overlaySvgText({ shapes: [hostile], connectors: [{ id: 'c"<', from: { shapeId: hostile.id, anchor: "top" }, to: { shapeId: hostile.id, anchor: "left" }, style: "doubleArrow", strokeColor: "red\"", strokeWidth: 1, label: "</text><script>" }] }, []);
    expect(svg).not.toMatch(/<script|<img|<b>|onload=|onerror=/);
    expect(svg).toContain("&lt;b&gt;&amp;&#39;&quot;");
    expect(svg).toContain('fill="#FFFFFF"');
    expect(svg).toContain("mkr-c&quot;&lt;-start");
    expect(svg.split("\n")[0]).toContain('class="deckaro-overlay"');
  });
});

describe("editing", () => {
  it("moves a group's unlocked shapes by one displacement, snapped and clamped", () => {
    const o = overlayOf(shape("a", { x: 10, y: 10 }), shape("b", { x: 50, y: 50, locked: true }), shape("c", { x: 95, y: 20 }));
    const moved = moveShapes(o, ["a", "b", "c"], 10, 0);
    expect(moved.shapes.map((s) => s.x)).toEqual([20, 50, 100]);
    expect(movedPosition({ x: 10, y: 10 }, 3.4, -20, 2.5)).toEqual({ x: 12.5, y: 0 });
    expect(movedPosition({ x: 10, y: 10 }, 3.4, 0, null)).toEqual({ x: 13.4, y: 10 });
  });

  it("deletes shapes with their connectors but never a locked one", () => {
    const o: SlideOverlay = { shapes: [shape("a"), shape("b", { locked: true })], connectors: [{ id: "c", from: { shapeId: "a", anchor: "top" }, to: { shapeId: "b", anchor: "top" }, style: "arrow", strokeColor: "000000", strokeWidth: 1 }] };
    expect(deleteShapes(o, ["b"])).toBe(o);
    expect(deleteShapes(o, ["a", "b"])).toEqual({ shapes: [o.shapes[1]], connectors: [] });
  });

  it("aligns two or more and distributes three or more", () => {
    const o = overlayOf(shape("a", { x: 0, width: 10 }), shape("b", { x: 50, width: 20 }), shape("c", { x: 80, width: 10 }));
    expect(align(o, ["a"], "left")).toBe(o);
    expect(align(o, ["a", "b"], "right").shapes.map((s) => s.x)).toEqual([60, 50, 80]);
    expect(distribute(o, ["a", "b"], "x")).toBe(o);
    expect(distribute(o, ["a", "b", "c"], "x").shapes.map((s) => s.x)).toEqual([0, 35, 80]);
  });

  it("resizes by one handle, snapped, never below 2 even past the opposite edge", () => {
    const s = shape("a", { x: 10, y: 10, width: 20, height: 20 });
    expect(resizeShape(s, "e", { x: 41.2, y: 0 }, 2.5)).toMatchObject({ x: 10, width: 30 });
    expect(resizeShape(s, "w", { x: 50, y: 0 }, 2.5)).toMatchObject({ x: 28, width: 2 });
    expect(resizeShape(s, "s", { x: 0, y: 0 }, null)).toMatchObject({ y: 10, height: 2 });
    expect(nearestAnchor(s, { x: 20, y: 19 }).anchor).toBe("center");
    expect(nearestAnchor(s, { x: 29, y: 20 }).anchor).toBe("right");
  });

  it("keeps text typed in place without its trailing blanks, and an unchanged text changes nothing", () => {
    const s = shape("a", { text: "Bonjour" });
    expect([textTypedInPlace(s, "Bonjour \n\t"), textTypedInPlace(s, "  \n"), textTypedInPlace(s, "Salut\nà tous  ")]).toEqual([null, { text: undefined }, { text: "Salut\nà tous" }]);
  });

  it("reads typed colours of three or six digits and refuses the rest", () => {
    expect(["#abc", "1d4ed8", " FFF ", "#12345", "ggg", ""].map(readHexColor)).toEqual(["AABBCC", "1D4ED8", "FFFFFF", null, null, null]);
  });

  it("spreads style changes over the multi-selection, never the position", () => {
    const o = overlayOf(shape("a"), shape("b"), shape("c"));
    const changed = updateShape(o, "a", { fillColor: "000000", x: 1 }, ["a", "b"]);
    expect(changed.shapes.map((s) => [s.fillColor, s.x])).toEqual([["000000", 1], ["000000", 38], ["DBEAFE", 38]]);
  });

  it("reorders and removes animations, renumbering the ranks from 0", () => {
    let o = overlayOf(shape("a"), shape("b"), shape("c"));
    for (const id of ["a", "b", "c"]) o = setAnimationEffect(o, id, "fade");
    o = moveAnimation(o, "c", -1);
    expect(animationOrder(o).map((s) => s.id)).toEqual(["a", "c", "b"]);
    expect(moveAnimation(o, "a", -1)).toBe(o);
    o = removeAnimation(o, "a");
    expect(o.shapes.map((s) => s.animation?.order)).toEqual([undefined, 1, 0]);
    expect([imageMediaType("photo.JPG"), imageMediaType("logo.svg"), imageMediaType("scan.tiff")]).toEqual(["image/jpeg", "image/svg+xml", "image/png"]);
  });

  it("builds the timeline: one step for an on-click and its after-previous, auto start", () => {
    let o = overlayOf(shape("a"), shape("b"));
    o = setAnimationEffect(setAnimationEffect(o, "a", "fade"), "b", "zoom");
    o = updateShape(o, "a", { animation: { ...o.shapes[0].animation!, duration: 0.5 } });
    o = updateShape(o, "b", { animation: { ...o.shapes[1].animation!, trigger: "after-previous", delay: 0.2 } });
    const timeline = buildTimeline(o.shapes);
    expect(timeline.steps).toBe(1);
    expect(timeline.items[1].start).toBeCloseTo(0.7);
    expect(initialSteps(timeline)).toBe(0);
    const auto = buildTimeline(updateShape(o, "a", { animation: { ...o.shapes[0].animation!, trigger: "after-previous" } }).shapes);
    expect(initialSteps(auto)).toBe(1);
  });
});

describe("connector handles", () => {
  const a = shape("a", { x: 10, y: 10, width: 10, height: 10 });
  const b = shape("b", { x: 60, y: 10, width: 10, height: 10 });
  const c = shape("c", { x: 30, y: 70, width: 10, height: 10 });
  const link = { id: "conn-1", from: { shapeId: "a", anchor: "right" as const }, to: { shapeId: "b", anchor: "left" as const }, style: "arrow" as const, strokeColor: "3B82F6", strokeWidth: 0.15625 };
  const o: SlideOverlay = { shapes: [a, b, c], connectors: [link] };

  it("re-attaches a dragged end to the nearest anchor within reach, never to the other end's shape", () => {
    expect(reattachConnectorEnd(o, "conn-1", "to", { x: 35, y: 69 }).connectors[0].to).toEqual({ shapeId: "c", anchor: "top" });
    expect(reattachConnectorEnd(o, "conn-1", "to", { x: 50, y: 45 })).toBe(o);
    expect(reattachConnectorEnd(o, "conn-1", "to", { x: 20.5, y: 15 })).toBe(o);
  });

  it("places the elbow under the pointer along the first axis, clamped, and midway when the ends line up", () => {
    const elbow = { ...link, routing: "elbow" as const };
    expect(elbowOffsetAt(elbow, o.shapes, { x: 30, y: 50 })).toBeCloseTo(0.25);
    expect(elbowOffsetAt(elbow, o.shapes, { x: 95, y: 50 })).toBe(1);
    expect(elbowOffsetAt({ ...elbow, from: { shapeId: "a", anchor: "top" }, to: { shapeId: "b", anchor: "top" } }, o.shapes, { x: 30, y: 0 })).toBe(0.5);
  });
});

describe("the editing view", () => {
  it("fits the slide with a margin, centred, within 25 % and 400 %", () => {
    expect(fitView(1008, 1000)).toEqual({ zoom: 1, x: 24, y: 230 });
    expect(fitView(100, 100).zoom).toBe(0.25);
    expect(fitView(10000, 10000).zoom).toBe(4);
  });

  it("zooms about a point, which keeps its place on the slide", () => {
    const zoomed = zoomAbout({ zoom: 1, x: 24, y: 230 }, 2, 124, 330);
    expect(zoomed).toEqual({ zoom: 2, x: -76, y: 130 });
    expect(zoomAbout(zoomed, 10, 0, 0).zoom).toBe(4);
    expect([handleScale(4), handleScale(0.25), handleScale(2)]).toEqual([0.4, 3, 0.5]);
  });
});

describe("quick styles", () => {
  it.each([
    ["violetSolid", { fillColor: "7C3AED", strokeColor: "4C1D95", textColor: "FFFFFF", shadow: true }],
    ["slateSoft", { fillColor: "F1F5F9", strokeColor: "475569" }],
  ] as const)("%s sets the colours, and a soft style clears the text colour and the shadow", (style, expected) => {
    const styled = updateShape(overlayOf(shape("a", { textColor: "111111", shadow: true })), "a", quickStylePatch(style));
    expect(JSON.parse(JSON.stringify(styled.shapes[0]))).toMatchObject(expected);
    if (style === "slateSoft") expect(JSON.parse(JSON.stringify(styled.shapes[0]))).not.toHaveProperty("textColor");
  });
});

describe("history", () => {
  it("merges changes 300 ms apart and keeps those 500 ms apart, and undoes and redoes", () => {
    const s = (n: number): DocumentOverlay => withSlideOverlay(EMPTY_DOCUMENT_OVERLAY, 0, overlayOf(shape(String(n))));
    const second = s(2);
    let h = startOverlayHistory(EMPTY_DOCUMENT_OVERLAY);
    h = recordOverlayChange(h, s(1), 1000);
    h = recordOverlayChange(h, second, 1300);
    expect(h.entries).toHaveLength(2);
    h = recordOverlayChange(h, s(3), 1800);
    expect(h.entries).toHaveLength(3);
    expect(recordOverlayChange(h, currentOverlay(h), 5000)).toBe(h);
    h = undoOverlay(h);
    expect(currentOverlay(h)).toBe(second);
    // A change right after an undo starts a new step rather than replacing the restored one.
    h = recordOverlayChange(h, s(4), 1900);
    expect(h.entries).toHaveLength(3);
    expect(redoOverlay(h)).toBe(h);
  });
});

describe("storing", () => {
  it("stores exactly what an undo restores, and reports failures", async () => {
    const before = withSlideOverlay(EMPTY_DOCUMENT_OVERLAY, 2, overlayOf(shape("a")));
    const after = withSlideOverlay(withMaster(before, "frame"), 2, overlayOf());
    mocked.saveOverlaySettings.mockRejectedValue({ kind: "DatabaseError", message: "disque plein" });
    mocked.upsertSlideOverlay.mockResolvedValue({} as api.SlideOverlayRecord);
    const failures = await storeDifference("d", after, before);
    expect(mocked.upsertSlideOverlay).toHaveBeenCalledWith({ document_id: "d", slide_index: 2, overlay_json: JSON.stringify(overlayOf(shape("a"))) });
    expect(mocked.saveOverlaySettings).toHaveBeenCalledWith({ document_id: "d", master_id: null });
    expect(failures.map((f) => f.what)).toEqual(["master"]);
  });

  it("writes a customised master to its slot and deletes it when cleared, and deletes slides that moved away", async () => {
    const custom = withMasterShapes(EMPTY_DOCUMENT_OVERLAY, [shape("m")]);
    await storeDifference("d", EMPTY_DOCUMENT_OVERLAY, custom);
    expect(mocked.upsertSlideOverlay.mock.calls[0][0].slide_index).toBe(1_000_000);
    await storeDifference("d", withSlideOverlay(custom, 0, overlayOf()), withMaster(custom, null));
    expect(mocked.deleteSlideOverlay.mock.calls).toEqual([["d", 1_000_000], ["d", 0]]);
  });

  it("loads rows into the state, skipping unreadable ones, and moves an older local copy first", async () => {
    localStorage.setItem("varelix.deckaro.overlay.d", JSON.stringify({ slides: { abc: overlayOf(), 1: overlayOf(shape("old")) }, masterId: "frame" }));
    mocked.loadOverlaySettings.mockResolvedValue({ document_id: "d", master_id: "frame", updated_at: 1 });
    mocked.listSlideOverlays.mockResolvedValue([
      { id: "1", document_id: "d", slide_index: 1, overlay_json: JSON.stringify({ ...overlayOf(shape("old")), notes: "Bonjour" }), created_at: 1, updated_at: 1 },
      { id: "2", document_id: "d", slide_index: 3, overlay_json: "[1,2]", created_at: 1, updated_at: 1 },
      { id: "3", document_id: "d", slide_index: 1_000_000, overlay_json: JSON.stringify(overlayOf(shape("m"))), created_at: 1, updated_at: 1 },
    ]);
    const state = await loadDocumentOverlay("d");
    expect(mocked.upsertSlideOverlay).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem("varelix.deckaro.overlay.d")).toBeNull();
    expect(Object.keys(state.slides)).toEqual(["1"]);
    expect(state.slides[1].notes).toBe("Bonjour");
    expect(state.masterShapes?.map((s) => s.id)).toEqual(["m"]);
    expect(state.masterId).toBe("frame");
  });

  it("keeps the local copy when moving it fails, and falls back to the empty state", async () => {
    localStorage.setItem("varelix.deckaro.overlay.d", JSON.stringify({ slides: { 0: overlayOf() }, masterId: null }));
    mocked.upsertSlideOverlay.mockRejectedValue(new Error("hors ligne"));
    await moveLegacyCopy("d");
    expect(localStorage.getItem("varelix.deckaro.overlay.d")).not.toBeNull();
    mocked.loadOverlaySettings.mockRejectedValue(new Error("hors ligne"));
    mocked.listSlideOverlays.mockResolvedValue([]);
    expect(await loadDocumentOverlay("d")).toEqual(EMPTY_DOCUMENT_OVERLAY);
  });
});

describe("reading stored overlays", () => {
  it("keeps what the page wrote exactly as it was", () => {
    const animated = { ...shape("a", { text: "Un\ndeux", textColor: "111827", fontFamily: "lora", rotation: 30, shadow: true, locked: false, groupId: "g" }), animation: { effect: "zoom" as const, trigger: "after-previous" as const, duration: 0.5, delay: 1, order: 0 } };
    const written: SlideOverlay = {
      shapes: [animated, shape("b", { strokeStyle: "dotted" }), { ...newOverlayShape("image", "c"), imageData: "data:image/png;base64,iVBORw0KGgo=" }],
      connectors: [{ id: "conn-1", from: { shapeId: "a", anchor: "right" }, to: { shapeId: "b", anchor: "left" }, style: "doubleArrow", strokeColor: "3B82F6", strokeWidth: 0.15625, routing: "elbow", elbowOffset: 0.25, label: "puis" }],
      notes: "Dire bonjour",
    };
    expect(parseSlideOverlay(JSON.stringify(written))).toEqual(written);
  });

  it("replaces every value that fails its check and drops what cannot be drawn", () => {
    const stored = {
      shapes: [
        { id: "a", type: "blink", x: "1e9", y: 1e9, width: -5, height: null, fillColor: '"/><script>', strokeColor: "12345", strokeWidth: Infinity, strokeStyle: "wavy", fontFamily: "x\"><b>", imageData: "https://example.invalid/x.png", animation: { effect: "spin", trigger: 1, duration: 99, delay: -1, order: 2.6 } },
        "not a shape",
      ],
      connectors: [{ from: { shapeId: "a", anchor: '"><x' }, to: { shapeId: "a", anchor: "top" }, style: "zigzag", strokeColor: "red", elbowOffset: 7 }, { to: { shapeId: "a", anchor: "top" } }],
      notes: 42,
    };
    expect(parseSlideOverlay(JSON.stringify(stored))).toEqual({
      shapes: [{ id: "a", type: "rect", x: 0, y: 1000, width: 0, height: 10, fillColor: "FFFFFF", strokeColor: "000000", strokeWidth: 0, animation: { effect: "none", trigger: "on-click", duration: 2, delay: 0, order: 3 } }],
      connectors: [{ id: "conn-0", from: { shapeId: "a", anchor: "center" }, to: { shapeId: "a", anchor: "top" }, style: "arrow", strokeColor: "3B82F6", strokeWidth: 0.15625, elbowOffset: 1 }],
    });
    expect(["{", "[1]", '{"shapes":[]}'].map(parseSlideOverlay)).toEqual([null, null, null]);
  });

  it("fails the exports' reading when the store cannot be read, rather than leaving the drawings out", async () => {
    mocked.loadOverlaySettings.mockResolvedValue(null);
    mocked.listSlideOverlays.mockRejectedValue({ kind: "DatabaseError", message: "disque illisible" });
    await expect(fetchDocumentOverlay("d")).rejects.toEqual({ kind: "DatabaseError", message: "disque illisible" });
  });
});

describe("following the slides", () => {
  it("moves each drawing with its slide when the document's slides are reordered", () => {
    let state = withSlideOverlay(EMPTY_DOCUMENT_OVERLAY, 0, overlayOf(shape("intro")));
    state = withSlideOverlay(state, 2, overlayOf(shape("fin")));
    const moved = followSlides(state, ["Intro", "Plan", "Fin"], ["Plan", "Fin", "Intro"]);
    expect(moved.slides[2].shapes[0].id).toBe("intro");
    expect(moved.slides[1].shapes[0].id).toBe("fin");
    expect(moved.slides[0]).toBeUndefined();
    expect(followSlides(state, ["A", "B"], ["A", "B"])).toBe(state);
    // Two slides of one title keep their order.
    const twins = followSlides(withSlideOverlay(EMPTY_DOCUMENT_OVERLAY, 1, overlayOf(shape("second"))), ["X", "X"], ["New", "X", "X"]);
    expect(twins.slides[2].shapes[0].id).toBe("second");
  });
});
