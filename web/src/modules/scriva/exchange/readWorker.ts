// The document import's reading, off the page's thread: a large or hostile file is
// unpacked and read here, and the page only parses the HTML that comes back.
import { documentHtml, UnreadableDocument } from "./documentHtml";

export type ReadRequest = { readonly bytes: Uint8Array; readonly name: string };
export type ReadAnswer = { readonly ok: Awaited<ReturnType<typeof documentHtml>> } | { readonly err: string; readonly unreadable: boolean };

self.onmessage = async (event: MessageEvent<ReadRequest>) => {
  let answer: ReadAnswer;
  try {
    answer = { ok: await documentHtml(event.data.bytes, event.data.name) };
  } catch (error) {
    answer = { err: error instanceof Error ? error.message : String(error), unreadable: error instanceof UnreadableDocument };
  }
  self.postMessage(answer);
};
