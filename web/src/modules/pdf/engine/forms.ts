// Filling a file's form with the values edited on the page. Forgiving by design: a field that
// is missing, read-only, of another kind or that refuses the value is skipped.
import type { PDFDocument } from "pdf-lib";
import type { FormValue } from "../model/types";
import type { PdfLib } from "./libraries";

export function fillForm(lib: PdfLib, doc: PDFDocument, values: ReadonlyMap<string, FormValue> | undefined): void {
  let form;
  try {
    form = doc.getForm();
  } catch {
    return;
  }
  for (const [name, value] of values ?? []) {
    try {
      const field = form.getField(name);
      if (field.isReadOnly()) continue;
      if (field instanceof lib.PDFTextField && typeof value === "string") field.setText(value);
      else if (field instanceof lib.PDFCheckBox && typeof value === "boolean") (value ? field.check() : field.uncheck());
      else if ((field instanceof lib.PDFDropdown || field instanceof lib.PDFOptionList) && typeof value === "string") {
        if (value === "") field.clear();
        else if (field.getOptions().includes(value)) field.select(value);
      } else if (field instanceof lib.PDFRadioGroup && typeof value === "string") {
        if (value === "") field.clear();
        else if (field.getOptions().includes(value)) field.select(value);
      }
    } catch {
      // Skipped: see above.
    }
  }
}

export function flattenForm(doc: PDFDocument): void {
  try {
    doc.getForm().flatten();
  } catch {
    // A form that cannot be flattened is written as it is.
  }
}
