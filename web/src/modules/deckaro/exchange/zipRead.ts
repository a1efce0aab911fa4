// Zip entries inflated with a byte budget: the count runs while the entry streams out, so an
// entry that claims little and inflates to a huge size is stopped before it fills memory.
import type JSZip from "jszip";

export class ZipLimitError extends Error {
  constructor() {
    super("Entrée d'archive trop volumineuse.");
    this.name = "ZipLimitError";
  }
}

export const MIB = 1024 * 1024;

/** The streaming side of a JSZip entry, which its type declarations leave out. */
interface EntryStream {
  on(event: "data", listener: (chunk: Uint8Array) => void): EntryStream;
  on(event: "error", listener: (error: Error) => void): EntryStream;
  on(event: "end", listener: () => void): EntryStream;
  pause(): EntryStream;
  resume(): EntryStream;
}

/** The entry's bytes, or null when it is absent; `ZipLimitError` past `limit` bytes. */
export function readEntryBytes(zip: JSZip, name: string, limit: number): Promise<Uint8Array | null> {
  const file = zip.file(name);
  if (!file || file.dir) return Promise.resolve(null);
  return new Promise((resolve, reject) => {
    const parts: Uint8Array[] = [];
    let total = 0;
    let stopped = false;
    const stream = (file as unknown as { internalStream(type: "uint8array"): EntryStream }).internalStream("uint8array");
    stream
      .on("data", (chunk: Uint8Array) => {
        if (stopped) return;
        total += chunk.length;
        if (total > limit) {
          stopped = true;
          stream.pause();
          reject(new ZipLimitError());
          return;
        }
        parts.push(chunk);
      })
      .on("error", (error: Error) => {
        if (!stopped) reject(error);
        stopped = true;
      })
      .on("end", () => {
        if (stopped) return;
        const out = new Uint8Array(total);
        let at = 0;
        for (const p of parts) (out.set(p, at), (at += p.length));
        resolve(out);
      })
      .resume();
  });
}

export async function readEntryText(zip: JSZip, name: string, limit: number): Promise<string | null> {
  const bytes = await readEntryBytes(zip, name, limit);
  return bytes === null ? null : new TextDecoder("utf-8").decode(bytes);
}

export { base64ToBytes, bytesToBase64 } from "../../../ipc/base64";

export const loadJsZip = async () => (await import("jszip")).default;

/** A running total of image bytes read from one package, against its overall budget. */
export class ImageBudget {
  private used = 0;
  constructor(private readonly perImage: number, private readonly total: number) {}

  /** The image's bytes, or null when it is missing, too large or past the package's budget. */
  async read(zip: JSZip, name: string): Promise<Uint8Array | null> {
    if (this.used > this.total) return null;
    let bytes: Uint8Array | null;
    try {
      bytes = await readEntryBytes(zip, name, this.perImage);
    } catch {
      this.used += this.perImage;
      return null;
    }
    if (bytes === null) return null;
    this.used += bytes.length;
    return this.used > this.total ? null : bytes;
  }
}

export const IMAGE_TYPES: Readonly<Record<string, string>> = { png: "image/png", jpg: "image/jpeg", jpeg: "image/jpeg", gif: "image/gif", webp: "image/webp", svg: "image/svg+xml" };

export const imageTypeOf = (name: string): string | undefined => IMAGE_TYPES[name.slice(name.lastIndexOf(".") + 1).toLowerCase()];
