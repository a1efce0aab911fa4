// @vitest-environment jsdom
import { act, Suspense } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createI18n } from "../i18n/setup";
import { ProfilePage } from "./ProfilePage";

const transport = vi.hoisted(() => ({
  invoke: vi.fn(async (name: string): Promise<unknown> =>
    name === "cmd_auth_get_profile"
      ? { user_id: "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b", display_name: "Alice", email: "alice@example.com", created_at: 1, updated_at: 1 }
      : null,
  ),
  listen: vi.fn(() => () => undefined),
}));
vi.mock("../ipc/transport", () => transport);

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
// jsdom has no layout; the checkbox only asks for its size.
vi.stubGlobal(
  "ResizeObserver",
  class {
    observe() {}
    unobserve() {}
    disconnect() {}
  },
);

afterEach(() => {
  document.body.innerHTML = "";
  localStorage.clear();
});

describe("profile page", () => {
  it("reads the profile once, and a change of language does not read it again", async () => {
    localStorage.setItem("varelix-language", "fr");
    const i18n = await createI18n();
    const host = document.body.appendChild(document.createElement("div"));
    const root = createRoot(host);
    await act(async () => root.render(<I18nextProvider i18n={i18n}><Suspense fallback={null}><ProfilePage /></Suspense></I18nextProvider>));
    expect(host.querySelector<HTMLInputElement>('input[type="email"]')?.value).toBe("alice@example.com");

    await act(async () => void (await i18n.changeLanguage("en")));
    expect(host.textContent).toContain(i18n.getFixedT("en", "auth")("profile.title"));
    const loads = transport.invoke.mock.calls.filter(([name]) => name === "cmd_auth_get_profile");
    expect(loads).toHaveLength(1);
    await act(async () => root.unmount());
  });
});
