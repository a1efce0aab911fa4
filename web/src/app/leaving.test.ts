import { afterEach, describe, expect, it, vi } from "vitest";
import { declareModules, type ModuleDeclaration } from "./moduleContract";
import { mayLeaveFrame, useLeaveQuestion } from "./leaving";
import { registerPendingSave } from "./pendingSaves";

vi.mock("../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

const withUnsaved = (what: () => string | null): ModuleDeclaration => ({
  route: "pdf",
  nav: { labelKey: "routes.pdf", icon: () => null },
  page: { load: () => Promise.reject(new Error("not shown")), intents: [], unsaved: what },
});

afterEach(() => declareModules([]));

describe("leaving the frame", () => {
  it("writes the pending saves first, and leaves without a question when nothing else is unsaved", async () => {
    const saved = vi.fn();
    const release = registerPendingSave(saved);
    declareModules([withUnsaved(() => null)]);
    expect(await mayLeaveFrame()).toBe(true);
    expect(saved).toHaveBeenCalledOnce();
    expect(useLeaveQuestion.getState().question).toBeNull();
    release();
  });

  it.each([true, false])("names the unsaved work and leaves only when the user says so (%s)", async (answer) => {
    declareModules([withUnsaved(() => "contrat.pdf")]);
    const leaving = mayLeaveFrame();
    await vi.waitFor(() => expect(useLeaveQuestion.getState().question?.what).toEqual(["contrat.pdf"]));
    useLeaveQuestion.getState().question!.answer(answer);
    expect(await leaving).toBe(answer);
    expect(useLeaveQuestion.getState().question).toBeNull();
  });
});
