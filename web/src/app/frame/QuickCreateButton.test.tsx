// @vitest-environment jsdom
import { act } from "react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { declareModules, QUICK_CREATE_EVENT, type ModuleDeclaration } from "../moduleContract";
import { QuickCreateButton } from "./QuickCreateButton";

vi.mock("../../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const declared = (route: "kalora" | "scriva", quickCreate: boolean): ModuleDeclaration => ({
  route,
  nav: { labelKey: `routes.${route}`, icon: () => null },
  page: { load: () => Promise.reject(new Error("not loaded")), intents: [], quickCreate },
});

beforeAll(() => declareModules([declared("kalora", true), declared("scriva", false)]));

const button = () => document.querySelector<HTMLButtonElement>('[data-testid="quick-create"]');

describe("the floating create button", () => {
  it("shows on a route whose page answers it, named after the module, and asks that page for its create dialog", async () => {
    const asked = vi.fn();
    window.addEventListener(QUICK_CREATE_EVENT, asked);
    await renderScreen(<QuickCreateButton route="kalora" />);
    expect(button()?.title).toBe("Créer dans KALORA");
    act(() => button()!.click());
    expect(asked).toHaveBeenCalledOnce();
    window.removeEventListener(QUICK_CREATE_EVENT, asked);
  });

  it.each(["scriva", "home"] as const)("is absent on %s", async (route) => {
    await renderScreen(<QuickCreateButton route={route} />);
    expect(button()).toBeNull();
  });
});
