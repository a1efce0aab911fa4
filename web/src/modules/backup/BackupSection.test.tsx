// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { useAutoBackup } from "./autoBackup";
import { BackupSection } from "./BackupSection";

const transport = vi.hoisted(() => ({
  invoke: vi.fn(async (_name: string, _args?: unknown): Promise<unknown> => null),
  listen: vi.fn(() => () => undefined),
}));
vi.mock("../../ipc/transport", () => transport);

const names = () => transport.invoke.mock.calls.map(([name]) => name);
const click = (element: Element | null) => act(async () => void (element as HTMLElement).click());

async function renderSection() {
  const screen = await renderScreen(<BackupSection />);
  await act(async () => void (await screen.i18n.loadNamespaces("settings")));
  return screen;
}

afterEach(() => {
  transport.invoke.mockReset();
  useAutoBackup.getState().update({ enabled: false, dir: null, lastError: null, lastSuccessAt: null });
});

describe("backup section", () => {
  it("switching on without choosing a folder leaves automatic backup off", async () => {
    const { host } = await renderSection();
    await click(host.querySelector('[data-testid="auto-backup-switch"]'));
    expect(names()).toEqual(["plugin:dialog|open"]);
    expect(useAutoBackup.getState().settings.enabled).toBe(false);
    expect(host.querySelector('[data-testid="auto-backup-switch"]')?.getAttribute("data-state")).toBe("unchecked");
  });

  it("switching on with a folder stores it and runs one attempt at once", async () => {
    transport.invoke.mockImplementation(async (name) =>
      name === "plugin:dialog|open" ? "/media/usb" : { path: "/media/usb/a", fileSize: 1, createdAt: 1, removed: 0 },
    );
    const { host } = await renderSection();
    await click(host.querySelector('[data-testid="auto-backup-switch"]'));
    expect(transport.invoke).toHaveBeenLastCalledWith("cmd_backup_auto", { dir: "/media/usb", keep: 7 });
    expect(useAutoBackup.getState().settings).toMatchObject({ enabled: true, dir: "/media/usb", lastError: null });
    expect(host.querySelector('[data-testid="auto-backup-switch"]')?.getAttribute("data-state")).toBe("checked");
  });

  it("a backup on demand goes to the file named in the save dialog; cancelling does nothing", async () => {
    const { host } = await renderSection();
    await click(host.querySelector('[data-testid="backup-create"]'));
    expect(names()).toEqual(["plugin:dialog|save"]);
    const [, saveArgs] = transport.invoke.mock.calls[0]!;
    expect(saveArgs).toMatchObject({ options: { defaultPath: expect.stringMatching(/^varelix-\d{4}-\d{2}-\d{2}\.varelix-backup$/) } });

    transport.invoke.mockImplementation(async (name) =>
      name === "plugin:dialog|save" ? "/home/a/b.varelix-backup" : { path: "/home/a/b.varelix-backup", fileSize: 1, createdAt: 1 },
    );
    await click(host.querySelector('[data-testid="backup-create"]'));
    expect(transport.invoke).toHaveBeenLastCalledWith("cmd_backup_create", { destPath: "/home/a/b.varelix-backup" });
  });
});
