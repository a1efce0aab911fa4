// What the shell may ask of the PDF page without loading it: the open document's name, whether
// it holds unsaved changes, and the path it was read from (none for a blank or merged one).
export interface OpenPdf {
  readonly name: string;
  readonly unsaved: boolean;
  readonly path: string | null;
}

let open: OpenPdf | null = null;

export const openPdf = (): OpenPdf | null => open;

export function publishOpenPdf(next: OpenPdf | null): void {
  open = next;
}
