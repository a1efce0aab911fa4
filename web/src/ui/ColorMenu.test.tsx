// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../test/renderScreen";
import { ColorMenu, type ColorMenuProps } from "./ColorMenu";

async function open(props: Omit<ColorMenuProps, "label" | "current" | "onChoose">) {
  const onChoose = vi.fn();
  const { i18n } = await renderScreen(<ColorMenu label="Couleur" current={null} onChoose={onChoose} {...props} />, "en");
  await act(async () => void (await i18n.loadNamespaces(props.namespace)));
  await act(async () => document.querySelector<HTMLButtonElement>('button[aria-label="Couleur"]')!.click());
  const swatches = [...document.querySelectorAll<HTMLButtonElement>(".grid button")];
  const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text);
  return { onChoose, swatches, button };
}

describe("the palette's colour menu", () => {
  it("names the swatches in the page's own words and reports the held colour as pressed", async () => {
    const { swatches, button, onChoose } = await open({ namespace: "notella", custom: null, pressed: 6 });
    expect(swatches.map((s) => s.getAttribute("aria-label"))).toEqual(["Red", "Orange", "Amber", "Green", "Teal", "Blue", "Indigo", "Rose"]);
    expect(swatches.map((s) => s.getAttribute("aria-pressed"))).toEqual(["false", "false", "false", "false", "false", "true", "false", "false"]);
    expect(button("No colour")).toBeUndefined();
    await act(async () => swatches[2].click());
    expect(onChoose).toHaveBeenCalledWith({ paletteId: 3 });
  });

  it("opens again from the same trigger once a choice closed it", async () => {
    const { swatches, onChoose } = await open({ namespace: "scriva", custom: null });
    const trigger = () => document.querySelector<HTMLButtonElement>('button[aria-label="Couleur"]')!;
    expect(trigger().getAttribute("aria-expanded")).toBe("true");
    await act(async () => swatches[0].click());
    expect(onChoose).toHaveBeenCalledWith({ paletteId: 1 });
    expect(document.querySelector(".grid")).toBeNull();
    expect(trigger().getAttribute("aria-expanded")).toBe("false");
    await act(async () => trigger().click());
    expect(document.querySelectorAll(".grid button")).toHaveLength(8);
  });

  it("offers no colour where asked, and leaves out the pressed state where the page shows none", async () => {
    const { swatches, button, onChoose } = await open({ namespace: "scriva", custom: "#123456", withNone: true });
    expect(swatches.at(-1)!.getAttribute("aria-label")).toBe("Pink");
    expect(swatches.every((s) => !s.hasAttribute("aria-pressed"))).toBe(true);
    expect(document.querySelector<HTMLInputElement>('input[type="color"]')!.value).toBe("#123456");
    await act(async () => button("No colour")!.click());
    expect(onChoose).toHaveBeenCalledWith(null);
  });
});
