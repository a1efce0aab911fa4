// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { declareModules, type ModuleDeclaration, type PageComponent } from "../moduleContract";
import type { Route } from "../routes";
import { ModuleOutlet } from "./ModuleOutlet";
import { holdPreloads, loadPage, preloadInTurn, type IdleScheduler } from "./preload";

/** An idle scheduler the test runs by hand: `fire()` runs the work waiting for an idle moment. */
function manualIdle() {
  const waiting: (() => void)[] = [];
  const idle: IdleScheduler = (work) => {
    waiting.push(work);
    return () => waiting.splice(waiting.indexOf(work), 1);
  };
  return { idle, waiting, fire: () => waiting.shift()?.() };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function deferred() {
  let resolve!: () => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<void>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

describe("preloading in turn", () => {
  it("starts each load in an idle moment once the one before settled, passes over a failure, and stops", async () => {
    const { idle, waiting, fire } = manualIdle();
    const first = deferred();
    const second = deferred();
    const started: string[] = [];
    const loads = [
      () => (started.push("first"), first.promise),
      () => (started.push("second"), second.promise),
      () => (started.push("third"), Promise.resolve()),
      () => (started.push("fourth"), Promise.resolve()),
    ];
    const stop = preloadInTurn(loads, idle);
    expect(started).toEqual([]);

    fire();
    await settle();
    expect(started).toEqual(["first"]);
    // Nothing else is asked of the idle moments while the first load runs.
    expect(waiting).toHaveLength(0);

    first.resolve();
    await settle();
    fire();
    await settle();
    second.reject(new Error("chunk missing"));
    await settle();
    fire();
    await settle();
    expect(started).toEqual(["first", "second", "third"]);

    // Stopped while the fourth waits for its idle moment: it never starts.
    expect(waiting).toHaveLength(1);
    stop();
    expect(waiting).toHaveLength(0);
    await settle();
    expect(started).toEqual(["first", "second", "third"]);
  });
});

describe("preloads held back", () => {
  it("start none while held, and go on once every hold is let go", async () => {
    const { idle, fire } = manualIdle();
    const started: number[] = [];
    const release = [holdPreloads(), holdPreloads()];
    const stop = preloadInTurn([1, 2].map((n) => async () => void started.push(n)), idle);
    fire();
    await settle();
    release[0]!();
    release[0]!();
    expect(started).toEqual([]);
    release[1]!();
    fire();
    await settle();
    expect(started).toEqual([1]);
    fire();
    await settle();
    expect(started).toEqual([1, 2]);
    stop();
  });
});

describe("a page's code", () => {
  it("loads once however often it is asked for, and again after a failed load", async () => {
    const page = { default: (() => null) as PageComponent };
    const load = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValue(page);
    const declared = { load, intents: [] };
    await expect(loadPage("mindra", declared)).rejects.toThrow("offline");
    const [one, two] = await Promise.all([loadPage("mindra", declared), loadPage("mindra", declared)]);
    expect(one).toBe(page);
    expect(two).toBe(page);
    expect(load).toHaveBeenCalledTimes(2);
  });
});

const shown = (route: Route): ModuleDeclaration => {
  const Page: PageComponent = () => <p data-testid={`page-${route}`}>{route}</p>;
  return { route, nav: { labelKey: `routes.${route}`, icon: () => null }, page: { load: () => Promise.resolve({ default: Page }), intents: [] } };
};

/** Whether the outlet's loading line was ever put in the page while `work` ran. */
async function loadingLineShown(work: () => Promise<unknown>): Promise<boolean> {
  let seen = false;
  const observer = new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes) if (node instanceof Element && (node.matches("[data-page-loading]") || node.querySelector("[data-page-loading]"))) seen = true;
  });
  observer.observe(document.body, { childList: true, subtree: true });
  await work();
  await act(async () => await settle());
  observer.disconnect();
  return seen;
}

describe("the module outlet", () => {
  it("paints a page loaded beforehand without the loading line, and shows it for one that was not", async () => {
    const ready = shown("bi");
    const late = shown("pdf");
    declareModules([ready, late]);
    await loadPage("bi", ready.page!);

    let screen!: Awaited<ReturnType<typeof renderScreen>>;
    expect(await loadingLineShown(async () => (screen = await renderScreen(<ModuleOutlet route="bi" />)))).toBe(false);
    expect(screen.host.querySelector('[data-testid="page-bi"]')).not.toBeNull();

    expect(await loadingLineShown(async () => (screen = await renderScreen(<ModuleOutlet route="pdf" />)))).toBe(true);
    expect(screen.host.querySelector('[data-testid="page-pdf"]')).not.toBeNull();
  });
});
