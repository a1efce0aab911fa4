// The spreadsheet page's text for a failed command: the kind's lead-in and the message.
import type { TFunction } from "i18next";
import { COMMAND_ERRORS, errorMessage } from "../../../ipc/errors";

export function tabrioErrorText(error: unknown, t: TFunction): string {
  if (!COMMAND_ERRORS.is(error)) return errorMessage(error);
  if (error.kind === "SessionRequired") return t("errors.SessionRequired");
  return t(`errors.${error.kind}`) + errorMessage(error);
}
