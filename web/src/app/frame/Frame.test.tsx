// @vitest-environment jsdom
import { act, useEffect } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { makeOpenedFiles } from "../../test/factory";
import { declareModules, type PageComponent } from "../moduleContract";
import { useRoutes } from "../routes";
import { Frame } from "./Frame";
import { loadPage } from "./preload";

const transport = vi.hoisted(() => {
  const listeners = new Map<string, (payload: unknown) => void>();
  return {
    listeners,
    invoke: vi.fn(async (_name: string): Promise<unknown> => null),
    listen: vi.fn((event: string, listener: (payload: unknown) => void) => {
      listeners.set(event, listener);
      return () => listeners.delete(event);
    }),
  };
});
vi.mock("../../ipc/transport", () => transport);
transport.invoke.mockImplementation(async (name) => (name === "cmd_app_take_opened_files" ? makeOpenedFiles() : null));



describe("application frame", () => {
  it("takes the opened files once after subscribing, again on each event, and not on a change of language", async () => {
    const { i18n, root } = await renderScreen(<Frame />);
    const takes = () => transport.invoke.mock.calls.filter(([name]) => name === "cmd_app_take_opened_files").length;
    expect(takes()).toBe(1);

    await act(async () => void (await i18n.changeLanguage("en")));
    expect(takes()).toBe(1);

    await act(async () => transport.listeners.get("app://open-files")?.(null));
    expect(takes()).toBe(2);

    await act(async () => root.unmount());
    expect(transport.listeners.has("app://open-files")).toBe(false);
  });

  it("starts its tasks before a page already loaded asks for anything, as when the frame comes back after a logout and a login", async () => {
    const events: string[] = [];
    const Page: PageComponent = () => {
      useEffect(() => void events.push("the page asks"), []);
      return <p>page</p>;
    };
    const page = { load: () => Promise.resolve({ default: Page }), intents: [] };
    declareModules([{ route: "notella", nav: { labelKey: "routes.notella", icon: () => null }, page }], [
      () => {
        events.push("the task starts");
        return () => events.push("the task stops");
      },
    ]);
    await loadPage("notella", page);
    useRoutes.setState({ route: "notella" });

    const first = await renderScreen(<Frame />);
    await act(async () => first.root.unmount());
    events.length = 0;
    await renderScreen(<Frame />);
    expect(events.slice(0, 2)).toEqual(["the task starts", "the page asks"]);
    declareModules([]);
  });
});
