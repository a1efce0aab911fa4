// The document import's reading, off the page's thread: a large or hostile file is
// unpacked and read here, and the page only parses the HTML that comes back.
import { answerJob } from "../../../ui/workerJob";
import { documentHtml, UnreadableDocument } from "./documentHtml";

export type ReadRequest = { readonly bytes: Uint8Array; readonly name: string };

self.onmessage = (event: MessageEvent<ReadRequest>) =>
  void answerJob(() => documentHtml(event.data.bytes, event.data.name), (error) => error instanceof UnreadableDocument);
