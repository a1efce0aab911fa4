// The message of the name rule's first broken test, in the page's language.
import { useTranslation } from "react-i18next";
import { MAX_NAME_CODE_POINTS, nameProblem } from "../rules/names";

export function useNameProblemText(): (text: string) => string | null {
  const { t } = useTranslation("foldane");
  return (text) => {
    const problem = nameProblem(text);
    if (!problem) return null;
    switch (problem.key) {
      case "empty":
        return t("names.empty");
      case "tooLong":
        return t("names.tooLong", { max: MAX_NAME_CODE_POINTS, count: problem.count });
      case "forbidden":
        return t("names.forbidden", { char: problem.char });
      case "control":
        return t("names.control");
      case "reserved":
        return t("names.reserved", { name: problem.name });
    }
  };
}
