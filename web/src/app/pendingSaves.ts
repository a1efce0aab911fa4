// Pending saves: what a shown page still has to write. The quit handshake and the update
// installation flush them, but never wait longer than the back end will.
export type PendingSave = () => Promise<unknown> | unknown;

export const FLUSH_TIMEOUT_MS = 1200;

const registry = new Set<PendingSave>();

/** Registers a save for as long as its page is shown; returns the function that removes it. */
export function registerPendingSave(save: PendingSave): () => void {
  const entry: PendingSave = () => save();
  registry.add(entry);
  return () => {
    registry.delete(entry);
  };
}

/**
 * Runs every registered save at once and resolves when all have settled or `timeoutMs`
 * has passed, whichever comes first. Failures (thrown or rejected) are ignored; a save
 * that never settles costs the timeout and no more.
 */
export function flushPendingSaves(timeoutMs: number = FLUSH_TIMEOUT_MS): Promise<void> {
  const runs = [...registry].map((save) => Promise.resolve().then(save));
  let timer: ReturnType<typeof setTimeout> | undefined;
  const deadline = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, timeoutMs);
  });
  const settled = Promise.allSettled(runs).then(() => undefined);
  return Promise.race([settled, deadline]).finally(() => clearTimeout(timer));
}
