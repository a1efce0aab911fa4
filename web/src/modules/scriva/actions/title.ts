// The title rules the back end applies, checked as the user types, so a title it would
// refuse never holds back the save of the content that travels with it.

export const TITLE_MAX_BYTES = 500;

export type TitleProblem = "empty" | "tooLong" | null;

/** Trims white space as the back end does (every Unicode White_Space character). */
export function trimTitle(title: string): string {
  return title.replace(/^[\s\u0085]+|[\s\u0085]+$/gu, "");
}

export function titleProblem(title: string): TitleProblem {
  const trimmed = trimTitle(title);
  if (trimmed === "") return "empty";
  if (new TextEncoder().encode(trimmed).length > TITLE_MAX_BYTES) return "tooLong";
  return null;
}

/** The title to send, trimmed; null when the back end would refuse it. */
export function titleForSave(title: string): string | null {
  return titleProblem(title) === null ? trimTitle(title) : null;
}
