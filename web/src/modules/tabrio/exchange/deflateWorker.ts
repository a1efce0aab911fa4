// One of the threads that deflate the pieces of a package's big parts while the writer goes on.
import { type PieceAnswer, type PieceRequest, deflatePiece } from "./zipParts";

self.onmessage = (event: MessageEvent<PieceRequest>) => {
  const { id, piece, last } = event.data;
  const out = deflatePiece(piece, last);
  // Handed over, not copied: a view of part of a larger buffer is copied out first.
  const data = out.data.byteOffset === 0 && out.data.byteLength === out.data.buffer.byteLength ? out.data : out.data.slice();
  self.postMessage({ id, out: { ...out, data } } satisfies PieceAnswer, [data.buffer]);
};
