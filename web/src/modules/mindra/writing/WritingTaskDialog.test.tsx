// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { history, undo } from "prosemirror-history";
import { schema } from "prosemirror-schema-basic";
import { EditorState, TextSelection } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { renderScreen } from "../../../test/renderScreen";
import { WritingTaskButton, taskInput, type TaskChoice } from "./WritingTaskDialog";

const transport = vi.hoisted(() => ({ invoke: vi.fn(), listen: vi.fn(() => () => undefined) }));
vi.mock("../../../ipc/transport", () => transport);
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), info: vi.fn() } }));
afterEach(() => vi.clearAllMocks());

const SENTENCE = "Écrivez à alice@example.com avant lundi.";

/** An editor holding one paragraph, all of it selected. */
function editor(): EditorView {
  const doc = schema.node("doc", null, [schema.node("paragraph", null, [schema.text(SENTENCE)])]);
  let state = EditorState.create({ doc, plugins: [history()] });
  state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, 1, 1 + SENTENCE.length)));
  return new EditorView(document.body.appendChild(document.createElement("div")), { state });
}

const button = (label: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === label || b.getAttribute("aria-label") === label);
const click = (label: string) => act(async () => button(label)!.click());
async function until(check: () => boolean) {
  for (let i = 0; i < 50 && !check(); i++) await act(async () => void (await new Promise((r) => setTimeout(r, 10))));
  expect(check()).toBe(true);
}

describe("the writing assistant of the editor", () => {
  it("builds each task's request from the selection", () => {
    const choice: TaskChoice = { task: "summarize", tone: "plus formel", language: "allemand", instruction: "  En trois questions. " };
    expect([taskInput(choice, "T"), taskInput({ ...choice, task: "rewrite" }, "T"), taskInput({ ...choice, task: "translate" }, "T"), taskInput({ ...choice, task: "free" }, "T")]).toEqual([
      { task: "summarize", input: "T" },
      { task: "rewrite", input: "T", tone: "plus formel" },
      { task: "translate", input: "T", target_lang: "allemand" },
      { task: "free", input: "En trois questions.\n\nT" },
    ]);
  });

  it("sends nothing before the user decides about sensitive data, masks it, and places the answer as one undo step", async () => {
    const view = editor();
    transport.invoke.mockResolvedValue({ output: "Écrivez-lui avant lundi.", model: "qwen", duration_ms: 1500 });
    const { i18n } = await renderScreen(<WritingTaskButton editorView={() => view} disabled={false} />);
    await act(async () => void (await i18n.loadNamespaces("mindra")));

    await click("Assistant d'écriture");
    await click("Lancer");
    expect(document.body.textContent).toContain("adresses e-mail");
    expect(transport.invoke).not.toHaveBeenCalled();

    await click("Masquer puis envoyer");
    await until(() => (document.body.textContent ?? "").includes("Proposition de qwen en 1.5 s"));
    expect(transport.invoke).toHaveBeenCalledWith("cmd_mindra_run_task", { input: { task: "rewrite", input: "Écrivez à [masqué] avant lundi.", tone: "plus clair" } });

    await click("Remplacer la sélection");
    expect(view.state.doc.textContent).toBe("Écrivez-lui avant lundi.");
    // Undone on the state: jsdom has no layout for the view to scroll to.
    let undone = view.state;
    expect(undo(view.state, (tr) => (undone = view.state.apply(tr)))).toBe(true);
    expect(undone.doc.textContent).toBe(SENTENCE);
    view.destroy();
  });
});
