// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../test/renderScreen";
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
