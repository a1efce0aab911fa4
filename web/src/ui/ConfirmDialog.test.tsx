// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../test/renderScreen";
import { ConfirmDialog } from "./ConfirmDialog";

async function ask(props: { description?: string; focusConfirm?: boolean }) {
  const onAnswer = vi.fn();
  await renderScreen(<ConfirmDialog testId="question" title="Effacer le dessin ?" cancel="Annuler" confirm="Effacer" onAnswer={onAnswer} {...props} />);
  const box = document.querySelector<HTMLElement>("[data-testid=question]")!;
  const button = (text: string) => [...box.querySelectorAll("button")].find((b) => b.textContent === text)!;
  return { onAnswer, box, button };
}

describe("the confirmation dialog", () => {
  it("is a dialog named by its title and described by its text, or by its title alone", async () => {
    for (const [description, read] of [["Le dessin sera perdu.", "Le dessin sera perdu."], [undefined, "Effacer le dessin ?"]] as const) {
      const { box } = await ask({ description });
      expect(box.getAttribute("role")).toBe("dialog");
      expect(document.getElementById(box.getAttribute("aria-labelledby")!)!.textContent).toBe("Effacer le dessin ?");
      expect(document.getElementById(box.getAttribute("aria-describedby")!)!.textContent).toBe(read);
      document.body.innerHTML = "";
    }
  });

  it("answers yes on confirm, no on cancel and on Escape", async () => {
    const cases: [string, (ui: Awaited<ReturnType<typeof ask>>) => void, boolean][] = [
      ["confirm", ({ button }) => button("Effacer").click(), true],
      ["cancel", ({ button }) => button("Annuler").click(), false],
      ["Escape", ({ box }) => box.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })), false],
    ];
    for (const [name, act_, yes] of cases) {
      const ui = await ask({});
      await act(async () => act_(ui));
      expect(ui.onAnswer, name).toHaveBeenCalledExactlyOnceWith(yes);
      document.body.innerHTML = "";
    }
  });

  it("focuses the confirm button only where asked, so Enter confirms at once", async () => {
    const asked = await ask({ focusConfirm: true });
    expect(document.activeElement).toBe(asked.button("Effacer"));
    document.body.innerHTML = "";
    const plain = await ask({});
    expect(document.activeElement).not.toBe(plain.button("Effacer"));
  });
});
