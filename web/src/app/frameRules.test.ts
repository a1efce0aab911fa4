import { describe, expect, it } from "vitest";
import { guidePageForRoute, localisedGuidePage } from "./helpPages";
import { keyAction } from "./globalKeys";
import { timeLeft } from "./reminders";
import { readDevView } from "./gate";
import { projectionChannel } from "./pageEntry";

describe("guide page of a route", () => {
  it.each([
    ["bi", "fr", "modules/analyse"],
    ["bi", "en-GB", "modules/analyse"],
    ["home", "fr", ""],
    ["home", "en", "en"],
    ["postiva", "en", "en"],
    ["plan-action", "fr", "modules/plan-action"],
  ] as const)("%s in %s", (route, language, page) => {
    expect(guidePageForRoute(route, language)).toBe(page);
  });

  it("translates the pages that have an English version", () => {
    expect(localisedGuidePage("guide/raccourcis", "en")).toBe("en/guide/shortcuts");
    expect(localisedGuidePage("guide/securite", "en")).toBe("en/guide/security");
    expect(localisedGuidePage("guide/securite", "fr")).toBe("guide/securite");
  });
});

/** A paragraph being typed in, as the document editor's. */
function editable(): EventTarget | null {
  if (typeof HTMLElement === "undefined") return null;
  const element = document.createElement("div");
  element.contentEditable = "true";
  return element;
}

describe("global keys", () => {
  const key = (over: Partial<KeyboardEvent>) =>
    keyAction({ key: "", ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, target: null, ...over });
  it.each([
    [{ key: "F", ctrlKey: true, shiftKey: true }, { kind: "overlay", overlay: "globalSearch" }],
    [{ key: "f", metaKey: true, shiftKey: true }, { kind: "overlay", overlay: "globalSearch" }],
    [{ key: "A", ctrlKey: true, shiftKey: true, target: editable() }, { kind: "overlay", overlay: "actionCapture" }],
    [{ key: "q", ctrlKey: true, shiftKey: true }, { kind: "overlay", overlay: "noteCapture" }],
    [{ key: "F", ctrlKey: true }, null],
    [{ key: "F", shiftKey: true }, null],
    [{ key: "F1" }, { kind: "help" }],
  ])("%j", (event, action) => {
    expect(key(event)).toEqual(action);
  });
});

describe("reminder time left", () => {
  const now = 1_700_000_000_000;
  it.each([
    [-5 * 60_000, { unit: "now" }],
    [29_000, { unit: "now" }],
    [31_000, { unit: "minutes", count: 1 }],
    [59 * 60_000, { unit: "minutes", count: 59 }],
    [60 * 60_000, { unit: "hours", count: 1 }],
    [150 * 60_000, { unit: "hours", count: 3 }],
    [1439 * 60_000, { unit: "hours", count: 24 }],
    [1440 * 60_000, { unit: "days", count: 1 }],
    [3 * 1440 * 60_000 + 13 * 60 * 60_000, { unit: "days", count: 4 }],
  ])("%d ms ahead", (ahead, left) => {
    expect(timeLeft(now + ahead, now)).toEqual(left);
  });
});

describe("page address", () => {
  it("reads dev only for its three values, and a projection channel only in its exact form", () => {
    expect(readDevView("?dev=profile")).toBe("profile");
    expect(readDevView("?dev=settings")).toBeNull();
    expect(projectionChannel("#projection=0123456789abcdef0123456789abcdef")).toBe("0123456789abcdef0123456789abcdef");
    expect(projectionChannel("#projection=0123456789ABCDEF0123456789abcdef")).toBeNull();
    expect(projectionChannel("#projection=0123456789abcdef0123456789abcde")).toBeNull();
  });
});
