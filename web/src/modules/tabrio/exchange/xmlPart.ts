// XML parts of the office packages. A part with a document type declaration is refused:
// entity expansion is the classic way to make a small part blow up in memory.
export function parsePart(text: string): Document | null {
  if (/<!DOCTYPE/i.test(text)) return null;
  const doc = new DOMParser().parseFromString(text, "application/xml");
  return doc.getElementsByTagName("parsererror").length > 0 ? null : doc;
}
