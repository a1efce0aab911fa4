// The update check and installation of the frame: one state the banner and the profile's
// updates section both show. A check or an installation never starts while another runs.
import { create } from "zustand";
import { errorMessage } from "../../ipc/errors";
import { listen, type Release } from "../../ipc/events";
import { readLocal, writeLocal } from "../../prefs/localStore";
import { checkForUpdate, downloadAndInstallUpdate, restartProgram, updateMode, type UpdateMode } from "../api";
import { flushPendingSaves } from "../pendingSaves";

export const INSTALLED_VERSION = "1.0.2";
export const AUTO_UPDATE_KEY = "varelix.updates.auto";
export const CHECK_TIMEOUT_MS = 15_000;
export const FIRST_CHECK_DELAY_MS = 8_000;

/** A version whose first number is 0 is a preview. */
export const isPreview = (version: string) => version.split(".")[0] === "0";

export type UpdateStatus =
  | { readonly phase: "idle" }
  | { readonly phase: "checking" }
  | { readonly phase: "upToDate"; readonly checkedAt: number }
  | { readonly phase: "available"; readonly version: string; readonly notes: string }
  | { readonly phase: "installing"; readonly version: string; readonly progress: number | null }
  | { readonly phase: "error"; readonly message: UpdateErrorText };

/** What a failure shows: a text key, with the failure's own text for the general case. */
export type UpdateErrorText = { readonly key: "updates.errorSignature" | "updates.errorNetwork" } | { readonly key: "updates.errorOther"; readonly detail: string };

export function updateErrorText(error: unknown): UpdateErrorText {
  const text = errorMessage(error);
  if (/signature/i.test(text)) return { key: "updates.errorSignature" };
  if (/timed out|timeout|network|dns|connect|request|resolve/i.test(text)) return { key: "updates.errorNetwork" };
  return { key: "updates.errorOther", detail: text };
}

export interface UpdaterPort {
  mode(): Promise<UpdateMode>;
  check(): Promise<{ version: string; body: string } | null>;
  downloadAndInstall(): Promise<unknown>;
  restart(): Promise<unknown>;
  flushSaves(): Promise<void>;
  /** Told the bytes of the package received so far, and its length when announced. */
  onProgress(report: (received: number, total: number | null) => void): Release;
}

export const shellUpdater: UpdaterPort = {
  mode: updateMode,
  check: checkForUpdate,
  downloadAndInstall: downloadAndInstallUpdate,
  restart: restartProgram,
  flushSaves: () => flushPendingSaves(),
  onProgress: (report) => listen<{ received: number; total: number | null }>("updater://progress", ({ received, total }) => report(received, total)),
};

function withTimeout<T>(promise: Promise<T>, ms: number): Promise<T> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("timeout")), ms);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

export interface UpdateStore {
  status: UpdateStatus;
  auto: boolean;
  dismissed: boolean;
  mode: UpdateMode | null;
  setAuto(on: boolean): void;
  dismiss(): void;
  /** Reads the update mode once per page (a failure counts as "auto"). */
  loadMode(): Promise<UpdateMode>;
  /** Answers "store" when the installation is updated by its store, so nothing was checked. */
  check(options?: { silent?: boolean }): Promise<"store" | void>;
  install(): Promise<void>;
}

export function createUpdateStore(port: UpdaterPort, now: () => number = Date.now) {
  let foundVersion: string | null = null;
  let modeRead: Promise<UpdateMode> | null = null;
  // Set before the first await: a second click while the mode is read finds it taken.
  let busy = false;

  return create<UpdateStore>((set, get) => ({
    status: { phase: "idle" },
    auto: readLocal(AUTO_UPDATE_KEY) !== "off",
    dismissed: false,
    mode: null,
    setAuto(on) {
      writeLocal(AUTO_UPDATE_KEY, on ? "on" : "off");
      set({ auto: on });
    },
    dismiss: () => set({ dismissed: true }),
    loadMode() {
      modeRead ??= port.mode().catch(() => "auto" as const);
      return modeRead.then((mode) => {
        set({ mode });
        return mode;
      });
    },
    async check({ silent = false } = {}) {
      const phase = get().status.phase;
      if (busy || phase === "checking" || phase === "installing") return;
      busy = true;
      try {
        if ((await get().loadMode()) === "store") return "store";
        set({ status: { phase: "checking" }, dismissed: false });
        try {
          const found = await withTimeout(port.check(), CHECK_TIMEOUT_MS);
          foundVersion = found?.version ?? null;
          set({ status: found ? { phase: "available", version: found.version, notes: found.body ?? "" } : { phase: "upToDate", checkedAt: now() } });
        } catch (error) {
          foundVersion = null;
          set({ status: silent ? { phase: "idle" } : { phase: "error", message: updateErrorText(error) } });
        }
      } finally {
        busy = false;
      }
    },
    async install() {
      if (busy || get().status.phase === "installing") return;
      busy = true;
      let release: Release | null = null;
      try {
        const mode = await get().loadMode();
        const version = foundVersion;
        if (mode !== "auto" || version === null) return;
        set({ status: { phase: "installing", version, progress: null } });
        release = port.onProgress((received, total) => {
          if (total === null || total <= 0) return;
          set({ status: { phase: "installing", version, progress: Math.min(1, received / total) } });
        });
        await port.flushSaves();
        await port.downloadAndInstall();
        await port.restart();
      } catch (error) {
        set({ status: { phase: "error", message: updateErrorText(error) } });
      } finally {
        release?.();
        busy = false;
      }
    },
  }));
}

export const useUpdates = createUpdateStore(shellUpdater);
