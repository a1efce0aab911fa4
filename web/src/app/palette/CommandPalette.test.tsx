// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { useRoutes } from "../routes";
import { CommandPalette } from "./CommandPalette";
import { usePalette } from "./paletteKeys";

vi.mock("../../ipc/transport", () => ({ invoke: vi.fn(), listen: vi.fn(() => () => {}) }));

describe("command palette", () => {
  it.each(["home", "scriva"] as const)("gives the focus back to the element that had it, on the route %s", async (route) => {
    useRoutes.setState({ route });
    await renderScreen(<CommandPalette />);
    const field = document.body.appendChild(document.createElement("input"));
    field.focus();

    await act(async () => usePalette.getState().show());
    // Its texts load on first use.
    await vi.waitFor(() => expect(document.querySelector('[data-testid="command-palette"] input')).toBe(document.activeElement));

    await act(async () => usePalette.getState().close());
    expect(document.activeElement).toBe(field);
  });
});
