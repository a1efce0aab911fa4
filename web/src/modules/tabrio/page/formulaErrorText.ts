// What a formula's error says to the user, in the interface's words: the unknown name (and the
// name to type instead of a French one), or the bracket left open. Null for the other errors,
// whose code says enough.
import type { TFunction } from "i18next";
import { type Value, errorReason, isError } from "../../../formula";

export function formulaErrorText(value: Value, t: TFunction): string | null {
  if (!isError(value)) return null;
  const reason = errorReason(value);
  switch (reason.kind) {
    case "unknownFunction":
      return reason.english === null ? t("formulaError.unknownFunction", { name: reason.name }) : t("formulaError.unknownFrenchFunction", { name: reason.name, english: reason.english });
    case "unclosed":
      return reason.name === null ? t("formulaError.unclosed") : t("formulaError.unclosedIn", { name: reason.name });
    case "other":
      return null;
  }
}
