// The writing assistant of the document editor: the selected text goes to the AI chosen on
// the assistant's page with one task (summarise, rewrite in a tone, translate, a free
// instruction), and its answer is proposed, never applied unasked: the user replaces the
// selection with it or inserts it after, as one step that Ctrl+Z takes back. Sensitive data
// in the selection is shown to the user before anything is sent.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Dialog } from "radix-ui";
import { toast } from "sonner";
import { Sparkles, X } from "lucide-react";
import type { Node as ProseNode } from "prosemirror-model";
import type { EditorView } from "prosemirror-view";
import { errorMessage } from "../../../ipc/errors";
import { Button } from "../../../ui/controls";
import { runTask, type MindraTaskInput, type MindraTaskKind, type MindraTaskResult } from "../api";
import { findSensitive, redactSensitive, type SensitiveKind } from "../sensitiveData";
import { placeAnswer, selectedText, type Placement } from "./placeOutput";

const TASKS: readonly MindraTaskKind[] = ["summarize", "rewrite", "translate", "free"];
const TONES = ["plus clair", "plus concis", "plus formel", "plus chaleureux"] as const;
const LANGUAGES = ["fr", "en", "allemand", "espagnol", "italien"] as const;

export interface TaskChoice {
  readonly task: MindraTaskKind;
  readonly tone: string;
  readonly language: string;
  readonly instruction: string;
}

/** What the command receives for the selected text; the free task carries the instruction first. */
export function taskInput(choice: TaskChoice, text: string): MindraTaskInput {
  switch (choice.task) {
    case "rewrite":
      return { task: "rewrite", input: text, tone: choice.tone };
    case "translate":
      return { task: "translate", input: text, target_lang: choice.language };
    case "free":
      return { task: "free", input: `${choice.instruction.trim()}\n\n${text}` };
    case "summarize":
      return { task: "summarize", input: text };
  }
}

type Request = { readonly from: number; readonly to: number; readonly text: string; readonly base: ProseNode };
type Step =
  | { readonly kind: "choose" }
  | { readonly kind: "guard"; readonly input: MindraTaskInput; readonly found: readonly SensitiveKind[] }
  | { readonly kind: "running" }
  | { readonly kind: "answer"; readonly result: MindraTaskResult }
  | { readonly kind: "failed"; readonly message: string };

/**
 * `editorView` is asked when the button is used, so the editor's view, mounted as the text is
 * first drawn, needs no second drawing of the button; `disabled` while the text is read-only.
 */
export function WritingTaskButton({ editorView, disabled }: { editorView(): EditorView | null; disabled: boolean }) {
  const { t } = useTranslation("mindra");
  const [request, setRequest] = useState<Request | null>(null);
  const [choice, setChoice] = useState<TaskChoice>({ task: "rewrite", tone: TONES[0], language: "en", instruction: "" });
  const [step, setStep] = useState<Step>({ kind: "choose" });

  const open = () => {
    const view = editorView();
    if (!view) return;
    const selection = selectedText(view.state);
    if (selection.text.trim() === "") {
      toast.info(t("writing.noSelection"));
      return;
    }
    setRequest({ ...selection, base: view.state.doc });
    setStep({ kind: "choose" });
  };
  const close = () => {
    setRequest(null);
    editorView()?.focus();
  };

  const send = async (input: MindraTaskInput) => {
    setStep({ kind: "running" });
    try {
      setStep({ kind: "answer", result: await runTask(input) });
    } catch (error) {
      setStep({ kind: "failed", message: errorMessage(error) });
    }
  };
  const run = () => {
    if (!request) return;
    const input = taskInput(choice, request.text);
    const found = findSensitive([input.input]);
    if (found.length > 0) setStep({ kind: "guard", input, found });
    else void send(input);
  };
  const place = (answer: string, placement: Placement) => {
    const view = editorView();
    if (!view || !request) return;
    const tr = placeAnswer(view.state, request.base, request, answer, placement);
    if (!tr) {
      toast.error(t("writing.changed"));
      return;
    }
    view.dispatch(tr);
    toast.success(t("writing.applied"));
    close();
  };

  const edit = (changes: Partial<TaskChoice>) => setChoice((current) => ({ ...current, ...changes }));
  const select = "rounded-md border border-line bg-panel px-3 py-2 text-sm";

  return (
    <>
      <button
        type="button"
        aria-label={t("writing.open")}
        title={t("writing.open")}
        disabled={disabled}
        // Keeps the selection in the text while the button is pressed.
        onMouseDown={(event) => event.preventDefault()}
        onClick={open}
        className="rounded p-1.5 text-ink hover:bg-page disabled:opacity-40"
      >
        <Sparkles className="h-4 w-4" />
      </button>
      {/* Built only while asked for: the editor's toolbar is drawn with the text it opens. */}
      {request !== null && (
        <Dialog.Root open onOpenChange={(shown) => !shown && close()}>
          <Dialog.Portal>
            <Dialog.Overlay className="fixed inset-0 bg-black/40" />
            <Dialog.Content
              data-testid="writing-task"
              className="fixed top-1/2 left-1/2 flex max-h-[90vh] w-[36rem] max-w-[92vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 overflow-y-auto rounded-xl border border-line bg-panel p-5 font-ui text-ink shadow-lg"
            >
              <div className="flex items-center justify-between">
                <Dialog.Title className="text-lg font-semibold">{t("writing.title")}</Dialog.Title>
                <Dialog.Close asChild>
                  <Button variant="ghost" aria-label={t("writing.close")}>
                    <X className="h-4 w-4" />
                  </Button>
                </Dialog.Close>
              </div>
              <Dialog.Description className="sr-only">{t("writing.selection")}</Dialog.Description>
              <blockquote className="max-h-32 overflow-y-auto whitespace-pre-wrap border-l-2 border-line pl-2 text-sm text-muted" aria-label={t("writing.selection")}>
                {request?.text}
              </blockquote>

              <div className="flex flex-wrap items-end gap-3">
                <label className="flex flex-col gap-1 text-sm font-medium">
                  {t("writing.task")}
                  <select className={select} value={choice.task} onChange={(e) => edit({ task: e.target.value as MindraTaskKind })} disabled={step.kind === "running"}>
                    {TASKS.map((task) => (
                      <option key={task} value={task}>
                        {t(`writing.tasks.${task}`)}
                      </option>
                    ))}
                  </select>
                </label>
                {choice.task === "rewrite" && (
                  <label className="flex flex-col gap-1 text-sm font-medium">
                    {t("writing.tone")}
                    <select className={select} value={choice.tone} onChange={(e) => edit({ tone: e.target.value })}>
                      {TONES.map((tone) => (
                        <option key={tone} value={tone}>
                          {t(`writing.tones.${tone}`)}
                        </option>
                      ))}
                    </select>
                  </label>
                )}
                {choice.task === "translate" && (
                  <label className="flex flex-col gap-1 text-sm font-medium">
                    {t("writing.language")}
                    <select className={select} value={choice.language} onChange={(e) => edit({ language: e.target.value })}>
                      {LANGUAGES.map((language) => (
                        <option key={language} value={language}>
                          {t(`writing.languages.${language}`)}
                        </option>
                      ))}
                    </select>
                  </label>
                )}
              </div>
              {choice.task === "free" && (
                <label className="flex flex-col gap-1 text-sm font-medium">
                  {t("writing.instruction")}
                  <textarea className="h-16 rounded border border-line bg-panel p-2 font-normal" placeholder={t("writing.instructionPlaceholder")} value={choice.instruction} onChange={(e) => edit({ instruction: e.target.value })} />
                </label>
              )}

              {step.kind === "guard" ? (
                <div role="alertdialog" aria-label={t("panel.question")} className="space-y-2 rounded border border-accent p-2 text-sm" data-testid="writing-guard">
                  <p>{t("guard.question", { kinds: step.found.map((k) => t(`guard.kinds.${k}`)).join(", ") })}</p>
                  <div className="flex flex-wrap gap-2">
                    <Button variant="secondary" onClick={() => setStep({ kind: "choose" })}>
                      {t("guard.stop")}
                    </Button>
                    <Button variant="secondary" onClick={() => void send(step.input)}>
                      {t("guard.send")}
                    </Button>
                    <Button onClick={() => void send({ ...step.input, input: redactSensitive(step.input.input) })}>{t("guard.redact")}</Button>
                  </div>
                </div>
              ) : (
                <div>
                  <Button disabled={step.kind === "running" || (choice.task === "free" && choice.instruction.trim() === "")} onClick={run}>
                    {step.kind === "running" ? t("writing.running") : t("writing.run")}
                  </Button>
                </div>
              )}

              {step.kind === "failed" && (
                <p role="alert" className="rounded border border-danger p-2 text-sm text-danger">
                  {t("writing.failed", { error: step.message })}
                </p>
              )}
              {step.kind === "answer" && (
                <div className="flex flex-col gap-2 rounded border border-line p-2" data-testid="writing-answer">
                  <p className="text-xs text-muted">{t("writing.result", { model: step.result.model, seconds: (step.result.duration_ms / 1000).toFixed(1) })}</p>
                  <p className="whitespace-pre-wrap bg-accent/15 p-1 text-sm">{step.result.output}</p>
                  <div className="flex flex-wrap gap-2">
                    <Button onClick={() => place(step.result.output, "replace")}>{t("writing.replace")}</Button>
                    <Button variant="secondary" onClick={() => place(step.result.output, "insert")}>
                      {t("writing.insert")}
                    </Button>
                    <Button variant="ghost" onClick={close}>
                      {t("writing.discard")}
                    </Button>
                  </div>
                </div>
              )}
            </Dialog.Content>
          </Dialog.Portal>
        </Dialog.Root>
      )}
    </>
  );
}
