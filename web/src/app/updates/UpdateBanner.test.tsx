// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { UpdateBanner } from "./UpdateBanner";
import { useUpdates } from "./updateState";

vi.mock("../../ipc/transport", () => ({ invoke: vi.fn(async () => "auto"), listen: vi.fn(() => () => undefined) }));

describe("update banner", () => {
  it("shows a version from the feed as text, never as markup", async () => {
    const version = '<img src="x" onerror="window.hit = 1">';
    useUpdates.setState({ status: { phase: "available", version, notes: "" }, mode: "auto", dismissed: false });
    const { host } = await renderScreen(<UpdateBanner />);
    await vi.waitFor(() => expect(host.textContent).toContain(`La version ${version} de VARELIX est prête à être installée.`));
    expect(host.querySelector("img")).toBeNull();
    await act(async () => host.querySelector<HTMLButtonElement>("button")!.click());
    expect(host.querySelector('[data-testid="update-banner"]')).toBeNull();
  });
});
