// One job run in a Web Worker: the worker answers with its progress, then its result or its
// failure, and the page tells a refused input (a file it will not read) from a fault.
export type JobAnswer<T> = { readonly progress: number } | { readonly ok: T } | { readonly err: string; readonly refused?: boolean };

/** The result of the job `worker` was given (or is given after), its progress told on the way; the worker ends with it. */
export function jobResult<T>(worker: Worker, onProgress: (done: number) => void, refusal: (message: string) => Error, stopped: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<JobAnswer<T>>) => {
      const answer = event.data;
      if ("progress" in answer) onProgress(answer.progress);
      else if ("ok" in answer) resolve(answer.ok);
      else reject(answer.refused ? refusal(answer.err) : new Error(answer.err));
    };
    worker.onerror = (event) => reject(new Error(event.message || stopped));
  }).finally(() => worker.terminate());
}

/**
 * In the worker: runs the job and posts its result, or its failure with whether `isRefusal`
 * calls it a refused input; the buffers `transfers` names move with the result instead of being copied.
 */
export async function answerJob<T>(
  job: (progress: (done: number) => void) => Promise<T>,
  isRefusal: (error: unknown) => boolean = () => false,
  transfers: (result: T) => Transferable[] = () => [],
): Promise<void> {
  const post = (answer: JobAnswer<T>, moved: Transferable[] = []) => self.postMessage(answer, { transfer: moved });
  try {
    const ok = await job((progress) => post({ progress }));
    post({ ok }, transfers(ok));
  } catch (error) {
    post({ err: error instanceof Error ? error.message : String(error), refused: isRefusal(error) });
  }
}
