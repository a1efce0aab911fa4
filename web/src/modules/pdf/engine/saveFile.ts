// Hands a written file to the user: the shell's save dialog and file writing in the program,
// a download in a plain browser.
import { chooseSavePath, shellDialogsAvailable, writeBinaryFile } from "../../../ipc/dialog";

export type FileKind = "pdf" | "png" | "zip";

const FILTERS: Record<FileKind, { name: string; type: string }> = {
  pdf: { name: "PDF", type: "application/pdf" },
  png: { name: "Image PNG", type: "image/png" },
  zip: { name: "Archive ZIP", type: "application/zip" },
};

/** The suggested name made safe for every file system, with the kind's extension. */
export function fileNameFor(suggested: string, kind: FileKind): string {
  const cleaned = suggested
    // eslint-disable-next-line no-control-regex
    .replace(/[\u0000-\u001f\u007f\\/:*?"<>|]/g, " ")
    .replace(/\s+/g, " ")
    .trim()
    .slice(0, 120);
  const name = cleaned === "" ? "document" : cleaned;
  return name.toLowerCase().endsWith(`.${kind}`) ? name : `${name}.${kind}`;
}

function download(name: string, kind: FileKind, bytes: Uint8Array) {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: FILTERS[kind].type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

/** The path written (the name, for a download), or null when the user cancelled. */
export async function saveFile(suggested: string, kind: FileKind, bytes: Uint8Array): Promise<string | null> {
  const name = fileNameFor(suggested, kind);
  if (!shellDialogsAvailable()) {
    download(name, kind, bytes);
    return name;
  }
  const path = await chooseSavePath(name, [{ name: FILTERS[kind].name, extensions: [kind] }]);
  if (path === null) return null;
  await writeBinaryFile(path, bytes);
  return path;
}
