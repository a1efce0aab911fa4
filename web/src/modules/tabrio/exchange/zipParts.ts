// The parts of an office package in memory, read and packed once per export. Deflate at a low
// level: on a sheet's XML it is several times faster than the default for a file about a fifth
// larger, and a million-cell export spends its time nowhere else once the cells are written.
import { type Zippable, unzipSync, zipSync } from "fflate";

export type Parts = Record<string, Uint8Array>;

const decoder = new TextDecoder();
const encoder = new TextEncoder();

export const readParts = (bytes: Uint8Array): Parts => unzipSync(bytes);
export const partText = (parts: Parts, name: string): string | undefined => (parts[name] ? decoder.decode(parts[name]) : undefined);
export const setPart = (parts: Parts, name: string, text: string) => {
  parts[name] = encoder.encode(text);
};

export const DEFLATE_LEVEL = 1;

/** The package in the parts' order; the `stored` ones go uncompressed. */
export function packParts(parts: Parts, stored: readonly string[] = []): Uint8Array {
  const files: Zippable = {};
  for (const [name, bytes] of Object.entries(parts)) files[name] = stored.includes(name) ? [bytes, { level: 0 }] : bytes;
  return zipSync(files, { level: DEFLATE_LEVEL });
}
