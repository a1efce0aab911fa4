// Showing the form values edited on the page in the rendered page: pdf.js draws a field from
// its document's annotation storage when it renders in storage mode.
import type { PDFDocumentProxy, PDFPageProxy } from "pdfjs-dist/legacy/build/pdf.mjs";
import type { FormValue } from "../model/types";

interface Widget {
  id: string;
  fieldName?: string;
  fieldType?: string;
  fieldValue?: unknown;
  checkBox?: boolean;
  radioButton?: boolean;
  buttonValue?: unknown;
  exportValue?: unknown;
}

function storedValue(widget: Widget, value: FormValue | undefined): unknown {
  if (widget.checkBox) return value === undefined ? widget.fieldValue === widget.exportValue : value === true;
  if (widget.radioButton) return (value === undefined ? widget.fieldValue : value) === widget.buttonValue;
  const current = value ?? widget.fieldValue ?? "";
  if (widget.fieldType === "Ch") return current === "" ? [] : [current];
  return typeof current === "string" ? current : String(current);
}

/** Puts the page's field values (edited ones, else the file's) in the storage; false when the page has no field to show. */
export async function storeFormValues(doc: PDFDocumentProxy, page: PDFPageProxy, values: ReadonlyMap<string, FormValue>): Promise<boolean> {
  const widgets = ((await page.getAnnotations()) as Widget[]).filter((a) => a.fieldName !== undefined);
  for (const widget of widgets) doc.annotationStorage.setValue(widget.id, { value: storedValue(widget, values.get(widget.fieldName!)) });
  return widgets.length > 0;
}
