// Toasts for failures: the text of a back-end error, or a screen's mapped text.
import { toast } from "sonner";
import type { TFunction } from "i18next";
import { errorMessage } from "../ipc/errors";
import type { ScreenText } from "../auth/errorText";

export function toastFailure(error: unknown): void {
  toast.error(errorMessage(error));
}

export function toastScreenText(text: ScreenText, t: TFunction): void {
  toast.error("key" in text ? t(text.key) : text.text);
}
