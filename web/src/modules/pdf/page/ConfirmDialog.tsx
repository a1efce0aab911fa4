// The page's confirmations (closing with unsaved changes, deleting a saved signature): a
// question, its explanation, and a button that names what happens.
import { useTranslation } from "react-i18next";
import { create } from "zustand";
import { Modal } from "../../../ui/Modal";

interface Question {
  readonly title: string;
  readonly text?: string;
  readonly confirm: string;
  readonly answer: (yes: boolean) => void;
}

const useQuestion = create<{ question: Question | null }>(() => ({ question: null }));

/** Asks the user; resolves with true when they confirm. */
export function askConfirmation(title: string, confirm: string, text?: string): Promise<boolean> {
  return new Promise((resolve) => {
    useQuestion.getState().question?.answer(false);
    useQuestion.setState({
      question: {
        title,
        text,
        confirm,
        answer: (yes) => {
          useQuestion.setState({ question: null });
          resolve(yes);
        },
      },
    });
  });
}

export function ConfirmDialog() {
  const { t } = useTranslation("common");
  const question = useQuestion((s) => s.question);
  if (!question) return null;
  return (
    <Modal title={question.title} description={question.text} onDismiss={() => question.answer(false)} danger>
      <div className="flex justify-end gap-2">
        <button type="button" className="rounded border border-line px-3 py-1 text-sm" onClick={() => question.answer(false)}>
          {t("actions.cancel")}
        </button>
        <button type="button" className="rounded bg-danger px-3 py-1 text-sm text-white" data-testid="pdf-confirm" onClick={() => question.answer(true)}>
          {question.confirm}
        </button>
      </div>
    </Modal>
  );
}
