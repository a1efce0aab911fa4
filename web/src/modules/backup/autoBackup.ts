// The automatic backup as the front end runs it: its settings in local storage, one attempt
// (`runNow`), the due rule the frame's schedule checks (`runIfDue`) and the home page's
// reminder rule. The back end keeps no schedule; it only writes and rotates the files.
import { create } from "zustand";
import { errorMessage } from "../../ipc/errors";
import { createAutomaticBackup } from "./api";

export const AUTO_BACKUP_KEY = "varelix.backup.auto";

export type Frequency = "daily" | "weekly";
export type AttemptError = "folder" | "other";
export type AttemptAnswer = "ok" | AttemptError | "noFolder";

export interface AutoBackupSettings {
  readonly enabled: boolean;
  readonly dir: string | null;
  readonly frequency: Frequency;
  /** How many backups the folder keeps; passed on, never changed by the screen. */
  readonly keep: number;
  readonly lastSuccessAt: number | null;
  readonly lastAttemptAt: number | null;
  readonly lastError: AttemptError | null;
  readonly reminderDismissedAt: number | null;
}

export const DEFAULT_AUTO_BACKUP: AutoBackupSettings = {
  enabled: false,
  dir: null,
  frequency: "daily",
  keep: 7,
  lastSuccessAt: null,
  lastAttemptAt: null,
  lastError: null,
  reminderDismissedAt: null,
};

const MINUTE = 60_000;
const DAY = 1440 * MINUTE;
export const RETRY_AFTER_FAILURE = 3_600_000;
export const REMINDER_PAUSE = 30 * DAY;
export const FIRST_CHECK_DELAY = 45_000;
export const CHECK_INTERVAL = 1_800_000;

export const periodOf = (frequency: Frequency) => (frequency === "weekly" ? 7 * DAY : DAY);

/** The stored settings over the defaults, member by member; anything unreadable gives the defaults. */
export function readAutoBackup(storage: Storage): AutoBackupSettings {
  try {
    const stored: unknown = JSON.parse(storage.getItem(AUTO_BACKUP_KEY) ?? "null");
    if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return DEFAULT_AUTO_BACKUP;
    return { ...DEFAULT_AUTO_BACKUP, ...(stored as Partial<AutoBackupSettings>) };
  } catch {
    return DEFAULT_AUTO_BACKUP;
  }
}

function writeAutoBackup(storage: Storage, settings: AutoBackupSettings): void {
  try {
    storage.setItem(AUTO_BACKUP_KEY, JSON.stringify(settings));
  } catch {
    // A full or refused storage keeps the settings of this page only.
  }
}

export function isDue(settings: AutoBackupSettings, now: number): boolean {
  if (!settings.enabled || settings.dir === null) return false;
  if (settings.lastError !== null && settings.lastAttemptAt !== null && now - settings.lastAttemptAt < RETRY_AFTER_FAILURE)
    return false;
  return settings.lastSuccessAt === null || now - settings.lastSuccessAt >= periodOf(settings.frequency);
}

export function reminderShown(settings: AutoBackupSettings, now: number): boolean {
  if (settings.enabled && settings.dir !== null) return false;
  return settings.reminderDismissedAt === null || now - settings.reminderDismissedAt >= REMINDER_PAUSE;
}

export function attemptError(error: unknown): AttemptError {
  let wire = "";
  try {
    wire = JSON.stringify(error) ?? "";
  } catch {
    // A value that cannot be written as JSON: its text alone is looked at.
  }
  return `${errorMessage(error)} ${wire}`.includes("FOLDER_UNAVAILABLE") ? "folder" : "other";
}

interface AutoBackupStore {
  settings: AutoBackupSettings;
  running: boolean;
  update(changes: Partial<AutoBackupSettings>): void;
  runNow(now?: () => number): Promise<AttemptAnswer>;
  runIfDue(now: number): Promise<AttemptAnswer | "notDue">;
}

export function createAutoBackupStore(storage: Storage) {
  return create<AutoBackupStore>((set, get) => ({
    settings: readAutoBackup(storage),
    running: false,
    update(changes) {
      const settings = { ...get().settings, ...changes };
      writeAutoBackup(storage, settings);
      set({ settings });
    },
    async runNow(now = Date.now) {
      const { settings, running, update } = get();
      if (settings.dir === null) return "noFolder";
      if (running) return "other";
      set({ running: true });
      const startedAt = now();
      try {
        await createAutomaticBackup(settings.dir, settings.keep);
        update({ lastSuccessAt: now(), lastAttemptAt: startedAt, lastError: null });
        return "ok";
      } catch (error) {
        const failed = attemptError(error);
        update({ lastAttemptAt: startedAt, lastError: failed });
        return failed;
      } finally {
        set({ running: false });
      }
    },
    async runIfDue(now) {
      return isDue(get().settings, now) ? get().runNow() : "notDue";
    },
  }));
}

export const useAutoBackup = createAutoBackupStore(globalThis.localStorage);

// One error toast per page: later failures of the schedule stay silent.
let failureReported = false;

/**
 * The frame's schedule: a first check 45 s after it is shown, then one every 30 minutes.
 * Only the first failing check of the page is reported. Returns the stop function.
 */
export function startAutoBackupSchedule(
  report: (failure: AttemptError) => void,
  store: Pick<AutoBackupStore, "runIfDue"> = useAutoBackup.getState(),
): () => void {
  const check = async () => {
    const answer = await store.runIfDue(Date.now());
    if ((answer === "folder" || answer === "other") && !failureReported) {
      failureReported = true;
      report(answer);
    }
  };
  let interval: ReturnType<typeof setInterval> | undefined;
  const first = setTimeout(() => {
    void check();
    interval = setInterval(() => void check(), CHECK_INTERVAL);
  }, FIRST_CHECK_DELAY);
  return () => {
    clearTimeout(first);
    if (interval !== undefined) clearInterval(interval);
  };
}
