// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createI18n } from "../i18n/setup";
import { OnboardingScreen } from "./OnboardingScreen";

vi.mock("../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));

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

describe("onboarding screen", () => {
  it("a message shown on blur follows a change of language", async () => {
    localStorage.setItem("varelix-language", "fr");
    const i18n = await createI18n();
    const host = document.body.appendChild(document.createElement("div"));
    const root = createRoot(host);
    await act(async () => root.render(<I18nextProvider i18n={i18n}><OnboardingScreen onDone={() => undefined} /></I18nextProvider>));

    const email = host.querySelector<HTMLInputElement>('input[type="email"]')!;
    await act(async () => {
      email.focus();
      email.blur();
    });
    const alert = () => host.querySelector('[role="alert"]')?.textContent;
    expect(alert()).toBe(i18n.getFixedT("fr", "auth")("validation.emailRequired"));

    await act(async () => void (await i18n.changeLanguage("en")));
    expect(alert()).toBe(i18n.getFixedT("en", "auth")("validation.emailRequired"));
    expect(alert()).not.toBe(i18n.getFixedT("fr", "auth")("validation.emailRequired"));
    await act(async () => root.unmount());
  });
});
