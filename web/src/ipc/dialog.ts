// The shell's native file dialogs, which the page reaches through the dialog service of the
// web-view shell rather than through one of the program's own commands, and the writing of
// the file a save dialog granted.
import { base64ToBytes, bytesToBase64 } from "./base64";
import * as transport from "./transport";

export interface FileFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

/** Whether the shell's dialogs can be reached: false in a plain browser. */
export function shellDialogsAvailable(): boolean {
  return transport.transportKind() !== "none";
}

/** Asks the user for one existing file; resolves with its path, or null when the dialog was cancelled. */
export async function chooseFile(filters: readonly FileFilter[]): Promise<string | null> {
  const chosen = await transport.invoke("plugin:dialog|open", {
    options: { multiple: false, directory: false, filters },
  });
  return typeof chosen === "string" ? chosen : null;
}

/** Asks the user where to save a file; resolves with the chosen path, or null when the dialog was cancelled. */
export async function chooseSavePath(defaultPath: string, filters: readonly FileFilter[]): Promise<string | null> {
  const chosen = await transport.invoke("plugin:dialog|save", { options: { defaultPath, filters } });
  return typeof chosen === "string" ? chosen : null;
}

/** Writes `text` as the whole content of a file the user chose in a save dialog. */
export async function writeTextFile(path: string, text: string): Promise<void> {
  await transport.invoke("plugin:fs|write_text_file", { path, data: text });
}

/** The whole content of a file the user chose or opened with the program. */
export async function readBinaryFile(path: string): Promise<Uint8Array> {
  // As base64 text: an array of numbers costs the shell and the page many times the file's size.
  const text = await transport.invoke("plugin:fs|read_file", { path, encoding: "base64" });
  if (typeof text !== "string") throw new Error("read_file: unexpected answer");
  return base64ToBytes(text);
}

/** Base64 characters sent in one call (a multiple of 4, so that each piece stands for whole bytes). */
const PIECE = 4 << 20;

/**
 * Writes `bytes` as the whole content of a file the user chose in a save dialog; a caller that
 * has them in base64 already (made off the page's thread) hands that text over. A big file
 * goes in pieces, each a short task of the page's thread; the shell holds them and writes the
 * file at the last, in one step as a small one.
 */
export async function writeBinaryFile(path: string, bytes: Uint8Array | { readonly base64: string }): Promise<void> {
  const base64 = bytes instanceof Uint8Array ? bytesToBase64(bytes) : bytes.base64;
  if (base64.length <= PIECE) {
    await transport.invoke("plugin:fs|write_file", { path, base64 });
    return;
  }
  // The first piece answers the id under which the shell holds the write; later pieces name it.
  let write: string | undefined;
  for (let at = 0; at < base64.length; at += PIECE) {
    const more = at + PIECE < base64.length;
    const answer = await transport.invoke("plugin:fs|write_file", {
      path,
      base64: base64.slice(at, at + PIECE),
      offset: (at / 4) * 3,
      ...(write ? { write } : {}),
      ...(more ? { more } : {}),
    });
    if (write === undefined) {
      const id = (answer as { write?: unknown } | null)?.write;
      if (typeof id !== "string") throw new Error("write_file: unexpected answer");
      write = id;
    }
  }
}

/** Asks the user for one folder; resolves with its path, or null when cancelled. */
export async function chooseFolder(title: string): Promise<string | null> {
  const chosen = await transport.invoke("plugin:dialog|open", {
    options: { title, multiple: false, directory: true },
  });
  return typeof chosen === "string" ? chosen : null;
}
