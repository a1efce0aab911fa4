// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { FONT_KEY, installPreferenceAppliers, nextTheme, parseFontFamily, parseTheme, THEME_KEY, usePrefs } from "./theme";

describe("preferences", () => {
  it("reads unknown stored values as the defaults", () => {
    expect(parseTheme("sepia")).toBe("light");
    expect(parseTheme("night")).toBe("night");
    expect(parseFontFamily("comic-sans")).toBe("default");
    expect(parseFontFamily("ibm-plex-mono")).toBe("ibm-plex-mono");
  });

  it("the cycle steps light, dark, night and back, applied to the document and stored", () => {
    expect([nextTheme("light"), nextTheme("dark"), nextTheme("night")]).toEqual(["dark", "night", "light"]);
    usePrefs.getState().setTheme("light");
    const release = installPreferenceAppliers();
    usePrefs.getState().cycleTheme();
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(localStorage.getItem(THEME_KEY)).toBe("dark");
    usePrefs.getState().setFontFamily("lora");
    expect(document.documentElement.getAttribute("data-font")).toBe("lora");
    expect(localStorage.getItem(FONT_KEY)).toBe("lora");
    release();
    usePrefs.getState().cycleTheme();
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
  });
});
