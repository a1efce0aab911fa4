import { afterEach, describe, expect, it, vi } from "vitest";
import { memoryStorage } from "../../test/memoryStorage";
import {
  AUTO_BACKUP_KEY,
  DEFAULT_AUTO_BACKUP,
  createAutoBackupStore,
  isDue,
  readAutoBackup,
  reminderShown,
  startAutoBackupSchedule,
  type AutoBackupSettings,
} from "./autoBackup";

const transport = vi.hoisted(() => ({
  invoke: vi.fn(async (_name: string, _args?: unknown): Promise<unknown> => null),
  listen: vi.fn(() => () => undefined),
}));
vi.mock("../../ipc/transport", () => transport);

const HOUR = 3_600_000;
const DAY = 24 * HOUR;
const T10 = Date.UTC(2026, 2, 5, 10, 0);
const on = (changes: Partial<AutoBackupSettings> = {}): AutoBackupSettings => ({
  ...DEFAULT_AUTO_BACKUP,
  enabled: true,
  dir: "/media/usb",
  ...changes,
});

afterEach(() => {
  transport.invoke.mockReset();
  vi.useRealTimers();
});

describe("automatic backup settings", () => {
  it("fill what is stored over the defaults, and anything unreadable gives the defaults", () => {
    expect(readAutoBackup(memoryStorage())).toEqual(DEFAULT_AUTO_BACKUP);
    expect(readAutoBackup(memoryStorage({ [AUTO_BACKUP_KEY]: "{oops" }))).toEqual(DEFAULT_AUTO_BACKUP);
    expect(readAutoBackup(memoryStorage({ [AUTO_BACKUP_KEY]: "[1]" }))).toEqual(DEFAULT_AUTO_BACKUP);
    expect(readAutoBackup(memoryStorage({ [AUTO_BACKUP_KEY]: '{"dir":"/x","frequency":"weekly"}' }))).toEqual({
      ...DEFAULT_AUTO_BACKUP,
      dir: "/x",
      frequency: "weekly",
    });
  });
});

describe("due rule", () => {
  it.each([
    ["off", { enabled: false }, T10, false],
    ["no folder", { dir: null }, T10, false],
    ["never succeeded", {}, T10, true],
    ["failed 30 min ago", { lastAttemptAt: T10, lastError: "folder" as const }, T10 + HOUR / 2, false],
    ["failed an hour ago", { lastAttemptAt: T10, lastError: "other" as const }, T10 + HOUR, true],
    ["daily, one day since success", { lastSuccessAt: T10 }, T10 + DAY, true],
    ["daily, almost a day", { lastSuccessAt: T10 }, T10 + DAY - 1, false],
    ["weekly, six days since success", { frequency: "weekly" as const, lastSuccessAt: T10 }, T10 + 6 * DAY, false],
    ["weekly, seven days since success", { frequency: "weekly" as const, lastSuccessAt: T10 }, T10 + 7 * DAY, true],
  ])("%s", (_name, changes, now, due) => {
    expect(isDue(on(changes), now)).toBe(due);
  });
});

describe("reminder rule", () => {
  it.each([
    ["never dismissed", { enabled: false }, true],
    ["automatic backup on", {}, false],
    ["on but no folder", { dir: null }, true],
    ["dismissed 29 days ago", { enabled: false, reminderDismissedAt: T10 - 29 * DAY }, false],
    ["dismissed 30 days ago", { enabled: false, reminderDismissedAt: T10 - 30 * DAY }, true],
  ])("%s", (_name, changes, shown) => {
    expect(reminderShown(on(changes), T10)).toBe(shown);
  });
});

describe("one attempt", () => {
  const storeWith = (settings: Partial<AutoBackupSettings>) => {
    const storage = memoryStorage({ [AUTO_BACKUP_KEY]: JSON.stringify(settings) });
    return { storage, store: createAutoBackupStore(storage) };
  };

  it("passes folder and keep, stores the success and writes the whole object back", async () => {
    transport.invoke.mockResolvedValue({ path: "/media/usb/a", fileSize: 10, createdAt: 1, removed: 0 });
    const { storage, store } = storeWith({ enabled: true, dir: "/media/usb", keep: 3, lastError: "other" });
    const clock = vi.fn().mockReturnValueOnce(100).mockReturnValueOnce(250);
    expect(await store.getState().runNow(clock)).toBe("ok");
    expect(transport.invoke).toHaveBeenCalledWith("cmd_backup_auto", { dir: "/media/usb", keep: 3 });
    expect(JSON.parse(storage.getItem(AUTO_BACKUP_KEY)!)).toEqual(
      on({ dir: "/media/usb", keep: 3, lastSuccessAt: 250, lastAttemptAt: 100, lastError: null }),
    );
    expect(store.getState().running).toBe(false);
  });

  it("tells an unavailable folder from other failures and keeps the last success", async () => {
    const { store } = storeWith({ enabled: true, dir: "/media/usb", lastSuccessAt: 5 });
    transport.invoke.mockRejectedValueOnce({ kind: "NotFound", message: "FOLDER_UNAVAILABLE" });
    expect(await store.getState().runNow(() => 7)).toBe("folder");
    expect(store.getState().settings).toMatchObject({ lastSuccessAt: 5, lastAttemptAt: 7, lastError: "folder" });
    transport.invoke.mockRejectedValueOnce({ kind: "Internal", message: "disk full" });
    expect(await store.getState().runNow(() => 8)).toBe("other");
    expect(store.getState().settings).toMatchObject({ lastAttemptAt: 8, lastError: "other" });
    expect(store.getState().running).toBe(false);
  });

  it("does nothing without a folder or while another attempt runs", async () => {
    expect(await storeWith({ enabled: true }).store.getState().runNow()).toBe("noFolder");
    let finish: (value: unknown) => void = () => undefined;
    transport.invoke.mockReturnValueOnce(new Promise((resolve) => (finish = resolve)));
    const { store } = storeWith({ enabled: true, dir: "/d" });
    const first = store.getState().runNow();
    expect(await store.getState().runNow()).toBe("other");
    finish({ path: "/d/a", fileSize: 1, createdAt: 1, removed: 0 });
    expect(await first).toBe("ok");
    expect(transport.invoke).toHaveBeenCalledTimes(1);
  });
});

describe("schedule", () => {
  it("checks after 45 s then every 30 minutes, and reports only the first failure", async () => {
    vi.useFakeTimers();
    const runIfDue = vi.fn(async () => "folder" as const);
    const report = vi.fn();
    const stop = startAutoBackupSchedule(report, { runIfDue });
    await vi.advanceTimersByTimeAsync(44_999);
    expect(runIfDue).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(runIfDue).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1_800_000);
    expect(runIfDue).toHaveBeenCalledTimes(2);
    expect(report).toHaveBeenCalledTimes(1);
    expect(report).toHaveBeenCalledWith("folder");
    stop();
    await vi.advanceTimersByTimeAsync(10 * 1_800_000);
    expect(runIfDue).toHaveBeenCalledTimes(2);
  });
});
