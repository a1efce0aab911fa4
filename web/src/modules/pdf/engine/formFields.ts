// The form fields of the sources, as the form panel lists them.
import type { PdfSource } from "../model/types";
import { loadPdfLib } from "./libraries";
import { loadChecked } from "./loadChecked";

export type FieldKind = "text" | "multiline" | "check" | "choice" | "radio";

export interface FormField {
  readonly sourceId: string;
  readonly name: string;
  readonly kind: FieldKind;
  readonly value: string | boolean;
  readonly options: readonly string[];
  readonly readOnly: boolean;
}

const MAX_FIELDS = 2000;
const MAX_OPTIONS = 500;

export async function sourceFields(source: PdfSource): Promise<FormField[]> {
  const lib = await loadPdfLib();
  const doc = await loadChecked(source.bytes);
  const out: FormField[] = [];
  for (const field of doc.getForm().getFields().slice(0, MAX_FIELDS)) {
    const base = { sourceId: source.id, name: field.getName(), readOnly: field.isReadOnly() };
    try {
      if (field instanceof lib.PDFTextField) out.push({ ...base, kind: field.isMultiline() ? "multiline" : "text", value: field.getText() ?? "", options: [] });
      else if (field instanceof lib.PDFCheckBox) out.push({ ...base, kind: "check", value: field.isChecked(), options: [] });
      else if (field instanceof lib.PDFDropdown || field instanceof lib.PDFOptionList)
        out.push({ ...base, kind: "choice", value: field.getSelected()[0] ?? "", options: field.getOptions().slice(0, MAX_OPTIONS) });
      else if (field instanceof lib.PDFRadioGroup) out.push({ ...base, kind: "radio", value: field.getSelected() ?? "", options: field.getOptions().slice(0, MAX_OPTIONS) });
    } catch {
      // A field that cannot be read is not listed.
    }
  }
  return out;
}
