// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../test/renderScreen";
import { useLeaveQuestion } from "./leaving";
import { declareModules, type ModuleDeclaration } from "./moduleContract";
import { useRoutes } from "./routes";
import { useTargets } from "./targets";

vi.mock("../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

let held: string | null = null;
const pdf: ModuleDeclaration = {
  route: "pdf",
  nav: { labelKey: "routes.pdf", icon: () => null },
  page: { load: () => Promise.reject(new Error("not loaded")), intents: ["open"], unsaved: () => held },
};

const opened: string[] = [];
function Page() {
  useTargets("pdf", (target) => opened.push(target));
  return null;
}

afterEach(() => {
  opened.length = 0;
  held = null;
  useRoutes.setState({ pendingDeepLink: null });
});

describe("targets handed to a page", () => {
  it("reach the page on mount and while it is shown, and only the targets of its route", async () => {
    declareModules([pdf]);
    useRoutes.getState().navigateDeep("pdf", "intent:open:/a.pdf");
    const { root } = await renderScreen(<Page />);
    await act(async () => useRoutes.getState().navigateDeep("scriva", "d1"));
    expect(useRoutes.getState().pendingDeepLink).toEqual({ module: "scriva", target: "d1" });
    await act(async () => useRoutes.getState().navigateDeep("pdf", "intent:open:/b.pdf"));
    await act(async () => useRoutes.getState().navigateDeep("pdf", "intent:open:/b.pdf"));
    expect(opened).toEqual(["intent:open:/a.pdf", "intent:open:/b.pdf", "intent:open:/b.pdf"]);
    act(() => root.unmount());
  });

  it("ask first when the page holds unsaved work, and open only when the user agrees", async () => {
    declareModules([pdf]);
    const { root } = await renderScreen(<Page />);
    held = "contrat.pdf";
    await act(async () => useRoutes.getState().navigateDeep("pdf", "intent:open:/refusé.pdf"));
    expect(useLeaveQuestion.getState().question).toMatchObject({ what: ["contrat.pdf"], purpose: "replace" });
    // A newer target replaces the question: the first one is answered no.
    await act(async () => useRoutes.getState().navigateDeep("pdf", "intent:open:/accepté.pdf"));
    await act(async () => useLeaveQuestion.getState().question!.answer(true));
    expect(opened).toEqual(["intent:open:/accepté.pdf"]);
    await act(async () => useRoutes.getState().navigateDeep("pdf", "intent:new"));
    await act(async () => useLeaveQuestion.getState().question!.answer(false));
    expect(opened).toEqual(["intent:open:/accepté.pdf"]);
    expect(useRoutes.getState().pendingDeepLink).toBeNull();
    act(() => root.unmount());
  });
});
