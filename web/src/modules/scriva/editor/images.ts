// Pictures enter a document as data URLs read from the user's file, never as addresses.

/** Reads an image file as a data URL; rejects for a file that is not an image. */
export function readImageFile(file: Blob): Promise<string> {
  if (!file.type.startsWith("image/")) return Promise.reject(new Error(`not an image: ${file.type || "unknown type"}`));
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("unreadable file"));
    reader.readAsDataURL(file);
  });
}

/** The image files among pasted or dropped ones. */
export function imageFiles(files: FileList | null | undefined): File[] {
  return Array.from(files ?? []).filter((file) => file.type.startsWith("image/"));
}
