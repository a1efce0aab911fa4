// A new folder in a given parent, the name checked as it is typed and again by the back end.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import { createFolder } from "../itemActions";
import { useNameProblemText } from "./nameProblemText";
import { Modal } from "../../../ui/Modal";

export function NewFolderDialog({ parent, onClose }: { parent: string; onClose(): void }) {
  const { t } = useTranslation("foldane");
  const [text, setText] = useState("");
  const [backEndProblem, setBackEndProblem] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const problemText = useNameProblemText();
  const ruleProblem = text === "" ? null : problemText(text);
  const problem = ruleProblem ?? backEndProblem;
  const canCreate = !running && text.trim() !== "" && ruleProblem === null;

  useEffect(() => {
    const timer = setTimeout(() => field.current?.focus(), 30);
    return () => clearTimeout(timer);
  }, []);

  async function submit() {
    if (!canCreate) return;
    setRunning(true);
    const outcome = await createFolder(t, parent, text);
    setRunning(false);
    if (outcome.done || outcome.close) onClose();
    else setBackEndProblem(outcome.fieldProblem);
  }

  return (
    <Modal title={t("newFolder.title")} description={t("newFolder.in", { path: parent })} onDismiss={running ? undefined : onClose}>
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <label className="flex flex-col gap-1 text-sm font-medium">
          {t("newFolder.label")}
          <input
            ref={field}
            value={text}
            maxLength={500}
            placeholder={t("newFolder.placeholder")}
            aria-invalid={problem ? true : undefined}
            className="rounded-md border border-line bg-panel px-3 py-2 text-sm font-normal outline-none focus:border-accent aria-[invalid]:border-danger"
            onChange={(event) => {
              setText(event.target.value);
              setBackEndProblem(null);
            }}
          />
        </label>
        {problem && (
          <p role="alert" className="text-xs text-danger">
            {problem}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" disabled={running} onClick={onClose}>
            {t("actions.cancel")}
          </Button>
          <Button type="submit" disabled={!canCreate}>
            {running ? t("newFolder.creating") : t("newFolder.create")}
          </Button>
        </div>
      </form>
    </Modal>
  );
}
