// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../test/renderScreen";
import { makeProfile } from "../test/factory";
import { ProfilePage } from "./ProfilePage";

const transport = vi.hoisted(() => ({
  invoke: vi.fn(async (_name: string): Promise<unknown> => null),
  listen: vi.fn(() => () => undefined),
}));
transport.invoke.mockImplementation(async (name) => (name === "cmd_auth_get_profile" ? makeProfile({ email: "alice@example.com" }) : null));
vi.mock("../ipc/transport", () => transport);



describe("profile page", () => {
  it("reads the profile once, and a change of language does not read it again", async () => {
    const { i18n, host, root } = await renderScreen(<ProfilePage />);
    expect(host.querySelector<HTMLInputElement>('input[type="email"]')?.value).toBe("alice@example.com");

    await act(async () => void (await i18n.changeLanguage("en")));
    expect(host.textContent).toContain(i18n.getFixedT("en", "auth")("profile.title"));
    const loads = transport.invoke.mock.calls.filter(([name]) => name === "cmd_auth_get_profile");
    expect(loads).toHaveLength(1);
    await act(async () => root.unmount());
  });
});
