// How a user action calls the back end: the screen's busy state is set for the length of the
// call, a failure reaches the user as one error toast whose text the screen's table gives,
// and the caller gets the outcome to act on a success without a try/catch of its own.
import { toast } from "sonner";
import type { TFunction } from "i18next";
import { errorMessage } from "../ipc/errors";

export interface RunOptions {
  /**
   * Told true when the call starts and false once it has settled. With `keepBusyOnSuccess`,
   * false only after a failure: on success the screen is on its way out and stays busy.
   */
  readonly busy?: (running: boolean) => void;
  readonly keepBusyOnSuccess?: boolean;
  /** The text of a failure's toast; the error's own text when absent. */
  readonly failureText?: (error: unknown) => string;
}

export type Outcome<T> = { readonly ok: true; readonly value: T } | { readonly ok: false; readonly error: unknown };

/** Runs `call`; never rejects. A failure has been shown to the user when this resolves. */
export async function runCommand<T>(call: () => Promise<T>, options: RunOptions = {}): Promise<Outcome<T>> {
  const { busy, keepBusyOnSuccess = false, failureText = errorMessage } = options;
  busy?.(true);
  try {
    const value = await call();
    if (!keepBusyOnSuccess) busy?.(false);
    return { ok: true, value };
  } catch (error) {
    toast.error(failureText(error));
    busy?.(false);
    return { ok: false, error };
  }
}

/** A failure outside a user action (an event's work): its own text as an error toast. */
export function toastFailure(error: unknown): void {
  toast.error(errorMessage(error));
}

/** What a screen shows: a translation key, or a text to show as it is. */
export type ScreenText = { readonly key: string } | { readonly text: string };

export function shownText(text: ScreenText, t: TFunction): string {
  return "key" in text ? t(text.key) : text.text;
}
