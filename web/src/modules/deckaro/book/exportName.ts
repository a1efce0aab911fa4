// The file name a save dialog proposes for an export of the document view.
const FORBIDDEN = /[\\/:*?"<>|]/g;

export function exportFileName(title: string, extension: string): string {
  const cleaned = title.replace(FORBIDDEN, "").replace(/\s+/g, " ").trim();
  return `${cleaned === "" ? "document" : cleaned}${extension}`;
}
