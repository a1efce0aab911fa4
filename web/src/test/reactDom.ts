// What rendering React into jsdom needs, for tests and benchmarks: the flag that lets `act`
// run, and a ResizeObserver that observes nothing, jsdom having none.
export function prepareReactDom(): void {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
}
