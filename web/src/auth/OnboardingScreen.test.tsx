// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../test/renderScreen";
import { OnboardingScreen } from "./OnboardingScreen";

vi.mock("../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn() }));



describe("onboarding screen", () => {
  it("a message shown on blur follows a change of language", async () => {
    const { i18n, host, root } = await renderScreen(<OnboardingScreen onDone={() => undefined} />);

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
