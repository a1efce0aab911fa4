// Work that must not hold back the first frame of the open document: it runs in the task
// after the next frame has been rendered.

/** Runs `work` once the next frame is painted; the function returned cancels it. */
export function afterPaint(work: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  // A frame callback runs before the frame is rendered; the task it queues, after.
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(work, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
