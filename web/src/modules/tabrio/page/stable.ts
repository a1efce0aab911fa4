// Handlers of one identity for the whole life of a component, for children that are drawn
// again only when their props change: a new closure on each drawing would draw them again.
import { useCallback, useRef } from "react";

/** A function that keeps its identity and calls the one given at the last drawing. */
export function useStable<A extends unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  const latest = useRef(fn);
  latest.current = fn;
  return useCallback((...args: A) => latest.current(...args), []);
}
