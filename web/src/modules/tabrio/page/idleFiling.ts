// The formulas the page computed while drawing are filed among the readers of the cells they
// read while it waits for input, in slices shorter than a frame, so that the next edit finds
// its dependants at once instead of filing tens of thousands of formulas first.
import { whenIdle } from "../../../app/frame/preload";
import type { Workbook } from "../../../formula";

/** The longest slice of filing between two frames. */
const SLICE_MS = 6;

/** Starts filing once the page is idle; the function returned stops it. */
export function fileReadersWhenIdle(workbook: Workbook, sheetId: string): () => void {
  let cancel = whenIdle(() => slice());
  const slice = () => {
    // The sheet may have gone meanwhile, its memo with it.
    if (!workbook.sheetList().some((s) => s.id === sheetId)) return;
    const left = workbook.engine.fileReaders(workbook.context(sheetId), performance.now() + SLICE_MS);
    if (!left) return;
    // Input and frames come between two slices.
    const timer = setTimeout(slice, 0);
    cancel = () => clearTimeout(timer);
  };
  return () => cancel();
}
