// The question asked before the frame is left with work no save can write.
import { useTranslation } from "react-i18next";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { useLeaveQuestion } from "../leaving";

export function LeaveDialog() {
  const { t } = useTranslation("shell");
  const question = useLeaveQuestion((s) => s.question);
  if (!question) return null;
  return (
    <ConfirmDialog
      testId="leave-dialog"
      title={t("leave.title")}
      description={t("leave.text", { what: question.what.join(", ") })}
      cancel={t("leave.stay")}
      confirm={t("leave.go")}
      onAnswer={question.answer}
    />
  );
}
