// The shell's text prompt: one question, one text field, answered or cancelled. Pages await
// `promptText`; the frame mounts the one host that shows the question asked last.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Dialog } from "radix-ui";
import { create } from "zustand";
import { Button, SubmitForm, TextField } from "./controls";

interface Question {
  readonly title: string;
  readonly message: string;
  answer(text: string | null): void;
}

const usePrompt = create<{ question: Question | null }>(() => ({ question: null }));

/** The typed text, or null when the user cancels. A new question cancels the one before it. */
export function promptText({ title, message }: { title: string; message: string }): Promise<string | null> {
  usePrompt.getState().question?.answer(null);
  return new Promise((resolve) => {
    const question: Question = {
      title,
      message,
      answer: (text) => {
        if (usePrompt.getState().question === question) usePrompt.setState({ question: null });
        resolve(text);
      },
    };
    usePrompt.setState({ question });
  });
}

export function TextPromptHost() {
  const question = usePrompt((s) => s.question);
  return question ? <TextPrompt key={question.title + question.message} question={question} /> : null;
}

function TextPrompt({ question }: { question: Question }) {
  const { t } = useTranslation("common");
  const [text, setText] = useState("");
  useEffect(() => () => question.answer(null), [question]);
  return (
    <Dialog.Root open onOpenChange={(open) => open || question.answer(null)}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          data-testid="text-prompt"
          className="fixed top-1/2 left-1/2 z-50 flex w-[28rem] max-w-[90vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 rounded-xl border border-line bg-panel p-5 font-ui text-ink shadow-lg"
        >
          <Dialog.Title className="text-lg font-semibold">{question.title}</Dialog.Title>
          <Dialog.Description className="text-sm whitespace-pre-line text-muted">{question.message}</Dialog.Description>
          <SubmitForm onSubmit={async () => question.answer(text)}>
            <TextField label={question.title} value={text} autoFocus onChange={(event) => setText(event.target.value)} />
            <div className="flex justify-end gap-2">
              <Button variant="secondary" onClick={() => question.answer(null)}>
                {t("actions.cancel")}
              </Button>
              <Button type="submit">{t("actions.confirm")}</Button>
            </div>
          </SubmitForm>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
