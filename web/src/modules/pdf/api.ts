// The PDF tools' saved signatures, kept per tenant. Failures are `FoldaneError` (see
// modules/foldane/api.ts), the error of the file explorer these commands belong to.
import { invoke, invokeCreate } from "../../ipc/invoke";

/** A kept signature: a PNG or JPEG data URL and its width-to-height ratio. */
export interface SavedSignature {
  readonly id: string;
  readonly name: string;
  readonly dataUrl: string;
  readonly ratio: number;
  readonly createdAt: number;
}

export type SignatureInput = Pick<SavedSignature, "name" | "dataUrl" | "ratio">;

export const listSignatures = () => invoke<SavedSignature[]>("cmd_pdf_signatures_list");

export const saveSignature = (input: SignatureInput) => invokeCreate<SavedSignature>("cmd_pdf_signature_save", { input });

export const deleteSignature = (id: string) => invoke<null>("cmd_pdf_signature_delete", { id });
