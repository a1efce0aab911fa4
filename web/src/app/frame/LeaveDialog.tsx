// The question asked before work no save can write is lost: by leaving the frame for the
// profile, or by a target opening in its place.
import { useTranslation } from "react-i18next";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { useLeaveQuestion } from "../leaving";

export function LeaveDialog() {
  const { t } = useTranslation("shell");
  const question = useLeaveQuestion((s) => s.question);
  if (!question) return null;
  const texts = question.purpose;
  return (
    <ConfirmDialog
      testId={question.purpose === "leave" ? "leave-dialog" : "replace-dialog"}
      title={t(`${texts}.title`)}
      description={t(`${texts}.text`, { what: question.what.join(", ") })}
      cancel={t(`${texts}.stay`)}
      confirm={t(`${texts}.go`)}
      onAnswer={question.answer}
    />
  );
}
