// Work that must not hold back the first frame of the open document (placing the caret,
// asking for what the page shows beside the text): it runs once that frame is on screen.

/**
 * Runs `work` once the next frame has been drawn; the function returned cancels it. A frame
 * callback runs before its frame is rendered, and the following one only once that frame has
 * been drawn: the task queued from the second finds the text on screen, where one queued from
 * the first would run while the frame is still being drawn and hold back the one after it.
 */
export function afterPaint(work: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let frame = requestAnimationFrame(() => {
    frame = requestAnimationFrame(() => {
      timer = setTimeout(work, 0);
    });
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
