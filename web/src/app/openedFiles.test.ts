import { beforeAll, describe, expect, it, vi } from "vitest";
import { declareModules, type ModuleDeclaration } from "./moduleContract";
import { takeOpenedFiles, type IntakeEffects } from "./openedFiles";
import type { OpenedFilesReply } from "./api";

// Which module reads which extension is the modules' own word (modules/contract.test.ts).
const reader = (route: ModuleDeclaration["route"], extensions: readonly string[]): ModuleDeclaration => ({
  route,
  nav: { labelKey: route, icon: () => null },
  page: { load: () => Promise.reject(new Error("not shown")), intents: ["open"], extensions },
});
beforeAll(() => declareModules([reader("scriva", ["docx"]), reader("tabrio", ["xlsx"])]));

function effectsFor(reply: OpenedFilesReply | Error) {
  const effects = {
    take: vi.fn(async () => {
      if (reply instanceof Error) throw reply;
      return reply;
    }),
    navigateDeep: vi.fn(),
    refused: vi.fn(),
    onlyFirst: vi.fn(),
    unsupported: vi.fn(),
    failed: vi.fn(),
  } satisfies IntakeEffects;
  return effects;
}

describe("files opened through the system", () => {
  it("opens the first of two files and announces it by name", async () => {
    const effects = effectsFor({ paths: ["/home/u/Rapport.docx", "/home/u/Budget.xlsx"], refused: [] });
    await takeOpenedFiles(effects);
    expect(effects.navigateDeep).toHaveBeenCalledExactlyOnceWith("scriva", "intent:open:/home/u/Rapport.docx");
    expect(effects.onlyFirst).toHaveBeenCalledExactlyOnceWith("Rapport.docx");
  });

  it("reports each refused path by its file name, and stops when nothing was accepted", async () => {
    const effects = effectsFor({ paths: [], refused: ["/etc/shadow", "/home/u/.ssh/id_ed25519"] });
    await takeOpenedFiles(effects);
    expect(effects.refused.mock.calls).toEqual([["shadow"], ["id_ed25519"]]);
    expect(effects.navigateDeep).not.toHaveBeenCalled();
    expect(effects.onlyFirst).not.toHaveBeenCalled();
  });

  it("refuses an unsupported extension, and reports a failed take", async () => {
    const unsupported = effectsFor({ paths: ["/tmp/photo.png"], refused: [] });
    await takeOpenedFiles(unsupported);
    expect(unsupported.unsupported).toHaveBeenCalledWith("photo.png");
    expect(unsupported.navigateDeep).not.toHaveBeenCalled();

    const failing = effectsFor(new Error("PermissionDenied"));
    await takeOpenedFiles(failing);
    expect(failing.failed).toHaveBeenCalledOnce();
  });
});
