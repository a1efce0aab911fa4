import { describe, expect, it } from "vitest";
import { makePdfBytes } from "../../../test/factory";
import { storeFormValues } from "./formDisplay";
import { openWithPdfJs } from "./pdfjs";

describe("form values on the rendered page", () => {
  it("stores the edited value of a field, and the file's own once the edit is undone", async () => {
    const doc = await openWithPdfJs(await makePdfBytes([["Formulaire"]], { field: "Nom" }));
    const page = await doc.getPage(1);
    const [widget] = (await page.getAnnotations()) as { id: string }[];
    expect(await storeFormValues(doc, page, new Map([["Nom", "Alice"]]))).toBe(true);
    expect(doc.annotationStorage.getRawValue(widget.id)).toEqual({ value: "Alice" });
    await storeFormValues(doc, page, new Map([["Autre", "x"]]));
    expect(doc.annotationStorage.getRawValue(widget.id)).toEqual({ value: "" });
  });
});
