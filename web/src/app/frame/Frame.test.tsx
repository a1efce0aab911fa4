// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { makeOpenedFiles } from "../../test/factory";
import { Frame } from "./Frame";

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
});
