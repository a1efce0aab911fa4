// What the user reads when a notes command fails: the refusals a user can cause, in the page's
// language; any other failure in the back end's own words.
import { getI18n } from "react-i18next";
import { COMMAND_ERRORS, errorMessage } from "../../ipc/errors";

/** The texts of the notes commands' refusals, by the back end's message (or its start). */
const REFUSALS: readonly [prefix: string, key: string][] = [
  ["empty tag", "errors.tagEmpty"],
  ["tag too long", "errors.tagTooLong"],
  ["empty alias", "errors.aliasEmpty"],
  ["alias too long", "errors.aliasTooLong"],
  ["alias already names another note", "errors.aliasTaken"],
  ["title must not be empty", "errors.titleEmpty"],
  ["title too long", "errors.titleTooLong"],
  ["content_md too large", "errors.contentTooLarge"],
  ["content_text too large", "errors.contentTooLarge"],
];

/** The translation key of a failure, or null when the back end's own text is shown. */
export function failureKey(error: unknown): string | null {
  if (!COMMAND_ERRORS.is(error)) return null;
  if (error.kind === "SessionRequired") return "errors.session";
  if (error.kind === "NotFound") return "errors.notFound";
  if (error.kind !== "InvalidInput" || typeof error.message !== "string") return null;
  const message = error.message;
  return REFUSALS.find(([prefix]) => message.startsWith(prefix))?.[1] ?? null;
}

export function notellaFailure(error: unknown): string {
  const key = failureKey(error);
  return key === null ? errorMessage(error) : getI18n().t(`notella:${key}`);
}
