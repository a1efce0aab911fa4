import { afterEach, describe, expect, it, vi } from "vitest";
import { memoryStorage } from "../test/memoryStorage";
import { initialRoute, LAST_ROUTE_KEY, parseStartIntent, useRoutes } from "./routes";

afterEach(() => {
  vi.unstubAllGlobals();
  useRoutes.setState({ route: "home", pendingDeepLink: null });
});

describe("initial route", () => {
  it.each([
    ["tabrio", "tabrio"],
    ["plan-action", "plan-action"],
    ["settings", "home"],
    ["Tabrio", "home"],
    ["", "home"],
    [null, "home"],
  ])("stored %j starts on %s", (stored, route) => {
    expect(initialRoute(stored)).toBe(route);
  });
});

describe("start intents", () => {
  it.each([
    ["intent:new", { kind: "new" }],
    ["intent:templates", { kind: "templates" }],
    ["intent:open:/tmp/a b.docx", { kind: "open", path: "/tmp/a b.docx" }],
    ["intent:template:budget", { kind: "template", id: "budget" }],
    ["intent:template:", null],
    ["intent:open:", null],
    ["intent:newer", null],
    ["doc:123", null],
  ])("%s", (target, intent) => {
    expect(parseStartIntent(target)).toEqual(intent);
  });
});

describe("route store", () => {
  it("persists the route and hands a deep link only to its own module, once", () => {
    const storage = memoryStorage();
    vi.stubGlobal("localStorage", storage);
    const store = useRoutes.getState();
    store.navigateDeep("scriva", "intent:new");
    expect(storage.getItem(LAST_ROUTE_KEY)).toBe("scriva");
    expect(useRoutes.getState().route).toBe("scriva");
    expect(store.consumeDeepLink("tabrio")).toBeNull();
    expect(store.consumeDeepLink("scriva")).toBe("intent:new");
    expect(store.consumeDeepLink("scriva")).toBeNull();
    store.navigate("kalora");
    expect(storage.getItem(LAST_ROUTE_KEY)).toBe("kalora");
  });

  it("keeps working when local storage refuses writes", () => {
    vi.stubGlobal("localStorage", {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("quota");
      },
    });
    useRoutes.getState().navigate("pdf");
    expect(useRoutes.getState().route).toBe("pdf");
    expect(initialRoute()).toBe("home");
  });
});
