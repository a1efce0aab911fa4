// Targets reach a page through the shell: the one waiting when the page mounts and every one
// handed while it is shown. A page holding work no save can write (its declaration's `unsaved`)
// is asked about first, here, so that no page can lose it by opening a target over it.
import { useEffect, useRef } from "react";
import { askAboutUnsaved } from "./leaving";
import { moduleOf, type Target } from "./moduleContract";
import { useRoutes, type Route } from "./routes";

/** True when a target waits for the page of `route` (a page that opens a default view otherwise). */
export function targetWaiting(route: Route): boolean {
  return useRoutes.getState().pendingDeepLink?.module === route;
}

/** Takes the target waiting for `route`, asking first when the page holds unsaved work. */
async function deliver(route: Route, open: (target: Target) => void): Promise<void> {
  const target = useRoutes.getState().consumeDeepLink(route);
  if (target === null) return;
  const held = moduleOf(route)?.page?.unsaved?.() ?? null;
  if (held !== null && !(await askAboutUnsaved([held], "replace"))) return;
  open(target);
}

/**
 * Hands the page of `route` its targets: the one waiting when it mounts, then each one while it
 * is shown. `open` is the page's latest handler; it is called after any question was answered.
 */
export function useTargets(route: Route, open: (target: Target) => void): void {
  const handler = useRef(open);
  handler.current = open;
  useEffect(() => {
    const take = () => void deliver(route, (target) => handler.current(target));
    take();
    return useRoutes.subscribe((state, before) => {
      if (state.pendingDeepLink !== before.pendingDeepLink && state.pendingDeepLink?.module === route) take();
    });
  }, [route]);
}
