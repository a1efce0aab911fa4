// @vitest-environment jsdom
import { act, Suspense } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createI18n } from "../../i18n/setup";
import { Frame } from "./Frame";

const transport = vi.hoisted(() => {
  const listeners = new Map<string, (payload: unknown) => void>();
  return {
    listeners,
    invoke: vi.fn(async (name: string): Promise<unknown> => (name === "cmd_app_take_opened_files" ? { paths: [], refused: [] } : null)),
    listen: vi.fn((event: string, listener: (payload: unknown) => void) => {
      listeners.set(event, listener);
      return () => listeners.delete(event);
    }),
  };
});
vi.mock("../../ipc/transport", () => transport);

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => {
  document.body.innerHTML = "";
  localStorage.clear();
});

describe("application frame", () => {
  it("takes the opened files once after subscribing, again on each event, and not on a change of language", async () => {
    localStorage.setItem("varelix-language", "fr");
    const i18n = await createI18n();
    const host = document.body.appendChild(document.createElement("div"));
    const root = createRoot(host);
    const takes = () => transport.invoke.mock.calls.filter(([name]) => name === "cmd_app_take_opened_files").length;
    await act(async () => root.render(<I18nextProvider i18n={i18n}><Suspense fallback={null}><Frame /></Suspense></I18nextProvider>));
    expect(takes()).toBe(1);

    await act(async () => void (await i18n.changeLanguage("en")));
    expect(takes()).toBe(1);

    await act(async () => transport.listeners.get("app://open-files")?.(null));
    expect(takes()).toBe(2);

    await act(async () => root.unmount());
    expect(transport.listeners.has("app://open-files")).toBe(false);
  });
});
