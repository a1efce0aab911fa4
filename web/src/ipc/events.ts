// Listening to the back end's events with a release that always works: a release asked
// before the transport has finished installing the listener releases it as soon as it
// arrives, so a page that unmounts early never keeps a stray listener.
import * as transport from "./transport";

/** The events the back end sends. */
export type EventName =
  | "app://before-quit"
  | "app://open-files"
  | "varelix:quick-capture"
  | "kalora:reminder:fired"
  | "kalora:import:progress"
  | "foldane:fs:changed"
  | "mcp://call"
  | "updater://progress";

export type Release = () => void;

type RawUnlisten = () => void;

export function listen<T = unknown>(event: EventName, callback: (payload: T) => void): Release {
  let released = false;
  let unlisten: RawUnlisten | null = null;
  const installed = Promise.resolve(
    transport.listen(event, (payload: unknown) => {
      if (!released) callback(payload as T);
    }) as RawUnlisten | Promise<RawUnlisten>,
  );
  installed.then(
    (fn) => {
      if (released) fn();
      else unlisten = fn;
    },
    (error: unknown) => console.error(`écoute de ${event} impossible`, error),
  );
  return () => {
    if (released) return;
    released = true;
    unlisten?.();
    unlisten = null;
  };
}
