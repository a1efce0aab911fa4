// The error ring: the last few errors of the page, kept in memory for the problem report,
// with the user's own folder name masked so that a report never carries it.

export type ErrorPlace = "page" | "tâche" | "module";

export interface ErrorEntry {
  readonly at: number;
  readonly message: string;
  readonly where: ErrorPlace;
}

export const ERROR_RING_SIZE = 15;
export const ERROR_MESSAGE_LIMIT = 300;

const WINDOWS_HOME = /(?<![\w])[A-Za-z]:[\\/]Users[\\/][^\\/\r\n]+/gi;
// A home folder only where a path begins, not "/home/" inside another path.
const MAC_HOME = /(?<![\w.~-])\/Users\/[^/\s]+/g;
const LINUX_HOME = /(?<![\w.~-])\/home\/[^/\s]+/g;

/** Replaces the user's folder name in Windows, macOS and Linux home paths by an ellipsis. */
export function maskUserPaths(text: string): string {
  return text
    .replace(WINDOWS_HOME, "C:\\Users\\…")
    .replace(MAC_HOME, "/Users/…")
    .replace(LINUX_HOME, "/home/…");
}

function textOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return String(error);
}

let entries: ErrorEntry[] = [];

/** Records one error; the same message from the same place as the newest entry is not added again. */
export function recordError(error: unknown, where: ErrorPlace, now: number = Date.now()): void {
  const message = maskUserPaths(textOf(error)).slice(0, ERROR_MESSAGE_LIMIT);
  const newest = entries[entries.length - 1];
  if (newest && newest.message === message && newest.where === where) return;
  entries = [...entries, { at: now, message, where }].slice(-ERROR_RING_SIZE);
}

/** The recorded errors, oldest first. */
export function errorRing(): readonly ErrorEntry[] {
  return entries;
}

export function clearErrorRing(): void {
  entries = [];
}

/** Records uncaught page errors and unhandled promise rejections; returns the release. */
export function installErrorRingListeners(target: Window = window): () => void {
  const onError = (event: ErrorEvent) => recordError(event.error ?? event.message, "page");
  const onRejection = (event: PromiseRejectionEvent) => recordError(event.reason, "tâche");
  target.addEventListener("error", onError);
  target.addEventListener("unhandledrejection", onRejection);
  return () => {
    target.removeEventListener("error", onError);
    target.removeEventListener("unhandledrejection", onRejection);
  };
}
