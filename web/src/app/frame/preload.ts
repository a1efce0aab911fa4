// The module pages' code and the interface texts, loaded before a user asks for them. A page
// whose code or texts are still to load makes its first visit wait for them, and React then
// holds the page back behind the loading line for a while longer; loaded beforehand, the
// page paints at once. The loads wait for idle moments of the shown frame and run one at a
// time, so none competes with what the user is doing.
import type { ModulePage, PageComponent } from "../moduleContract";
import type { Route } from "../routes";

const loaded = new Map<Route, PageComponent>();
const loading = new Map<Route, Promise<{ default: PageComponent }>>();

/** Loads a route's page code once, however often it is asked for; a failed load is tried again on the next ask. */
export function loadPage(route: Route, page: ModulePage): Promise<{ default: PageComponent }> {
  let pending = loading.get(route);
  if (!pending) {
    pending = page.load().then(
      (module) => {
        loaded.set(route, module.default);
        return module;
      },
      (error: unknown) => {
        loading.delete(route);
        throw error;
      },
    );
    loading.set(route, pending);
  }
  return pending;
}

/** The route's page component when its code is already loaded. */
export function loadedPage(route: Route): PageComponent | undefined {
  return loaded.get(route);
}

/** Runs `work` once the page is idle; the function returned cancels it. */
export type IdleScheduler = (work: () => void) => () => void;

/** The longest an idle callback waits for an idle moment. */
const IDLE_TIMEOUT_MS = 2000;
/** Where the engine has no idle callbacks (WebKitGTK): a pause between two loads instead. */
const PAUSE_MS = 100;

export const whenIdle: IdleScheduler = (work) => {
  if (typeof globalThis.requestIdleCallback === "function") {
    const id = globalThis.requestIdleCallback(() => work(), { timeout: IDLE_TIMEOUT_MS });
    return () => globalThis.cancelIdleCallback(id);
  }
  const timer = setTimeout(work, PAUSE_MS);
  return () => clearTimeout(timer);
};

let holds = 0;
let heldBack: (() => void)[] = [];

/**
 * Holds back the loads not yet started while the page does work whose waits look idle (an
 * import reading its file in a worker, then writing it): a load then would take the page's
 * thread just when the work's answer comes. The function returned lets them go on.
 */
export function holdPreloads(): () => void {
  holds++;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    if (--holds > 0) return;
    const resumed = heldBack;
    heldBack = [];
    for (const resume of resumed) resume();
  };
}

/**
 * Runs the loads one after the other, each in an idle moment once the one before has
 * settled; a failed load is passed over (its page loads when visited). The function
 * returned stops the loads not yet started.
 */
export function preloadInTurn(loads: readonly (() => Promise<unknown>)[], idle: IdleScheduler = whenIdle): () => void {
  let stopped = false;
  let cancel = () => {};
  const next = (index: number) => {
    if (stopped || index >= loads.length) return;
    cancel = idle(() => {
      cancel = () => {};
      if (holds > 0) {
        heldBack.push(() => next(index));
        return;
      }
      void Promise.resolve()
        .then(loads[index])
        .catch(() => undefined)
        .then(() => next(index + 1));
    });
  };
  next(0);
  return () => {
    stopped = true;
    cancel();
  };
}
