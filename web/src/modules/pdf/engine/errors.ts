// The coded failures of opening, writing and exporting; the page shows the locale text of the
// code ("pdf:errors.<code>"), and any other failure as "L'opération a échoué.".

export type PdfErrorCode = "empty" | "unreadable" | "encrypted" | "too-large" | "too-many-pages" | "image";

export class PdfError extends Error {
  constructor(readonly code: PdfErrorCode) {
    super(code);
    this.name = "PdfError";
  }
}

/** The translation key of a failure's text. */
export function failureKey(error: unknown): string {
  return error instanceof PdfError ? `errors.${error.code}` : "errors.failed";
}
