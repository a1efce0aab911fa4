// The shell's text prompt: one question, one text field, answered or cancelled. Pages await
// `promptText`; the frame mounts the one host that shows the question asked last.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { create } from "zustand";
import { DialogActions, DialogShell } from "./ConfirmDialog";
import { SubmitForm, TextField } from "./controls";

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
    <DialogShell testId="text-prompt" title={question.title} description={question.message} onCancel={() => question.answer(null)}>
      <SubmitForm onSubmit={async () => question.answer(text)}>
        <TextField label={question.title} value={text} autoFocus onChange={(event) => setText(event.target.value)} />
        <DialogActions cancel={t("actions.cancel")} onCancel={() => question.answer(null)} confirm={t("actions.confirm")} />
      </SubmitForm>
    </DialogShell>
  );
}
