// The start-up gate decides which screen the page shows:
//   loading → storage-missing   (a custom data folder whose volume is absent; no account call is made)
//   loading → first-launch      (no key files yet, or a status call failed)
//   loading → authenticated     (a session is open)
//   loading → needs-login       (otherwise)
// Account screens and the storage-missing retry run it again; each run starts at "loading".
import { create } from "zustand";
import { isAuthenticated, isFirstLaunch } from "../auth/api";
import { storageInfo, type StorageInfo } from "../storage/api";

export type GateState = "loading" | "storage-missing" | "first-launch" | "needs-login" | "authenticated";

export interface GateOutcome {
  readonly state: Exclude<GateState, "loading">;
  readonly storageInfo: StorageInfo | null;
}

export interface GateBackend {
  storageInfo(): Promise<StorageInfo>;
  isFirstLaunch(): Promise<boolean>;
  isAuthenticated(): Promise<boolean>;
}

export const backendGate: GateBackend = {
  storageInfo,
  isFirstLaunch,
  isAuthenticated,
};

/** One pass of the gate. Never rejects: its own failures fall back as the steps say. */
export async function decideGate(backend: GateBackend): Promise<GateOutcome> {
  try {
    const info = await backend.storageInfo();
    if (info.isCustom && !info.dataDirAvailable) return { state: "storage-missing", storageInfo: info };
  } catch (error) {
    console.error("cmd_storage_get_info a échoué", error);
  }
  try {
    const [firstLaunch, authenticated] = await Promise.all([backend.isFirstLaunch(), backend.isAuthenticated()]);
    if (firstLaunch) return { state: "first-launch", storageInfo: null };
    return { state: authenticated ? "authenticated" : "needs-login", storageInfo: null };
  } catch {
    return { state: "first-launch", storageInfo: null };
  }
}

interface GateStore {
  state: GateState;
  storageInfo: StorageInfo | null;
  /** Whether the profile page is shown in place of the frame (for an open session). */
  profile: boolean;
  /** Runs the gate again; when runs overlap, only the latest one decides. */
  run(backend?: GateBackend): Promise<void>;
}

let latestRun = 0;

export const useGate = create<GateStore>((set) => ({
  state: "loading",
  storageInfo: null,
  profile: typeof window !== "undefined" && readDevView(window.location.search) === "profile",
  async run(backend = backendGate) {
    const run = ++latestRun;
    set({ state: "loading" });
    const outcome = await decideGate(backend);
    if (run === latestRun) set({ state: outcome.state, storageInfo: outcome.storageInfo });
  },
}));

/** The query parameter `dev`, read only for its three known values. */
export type DevView = "preview" | "db" | "profile";

export function readDevView(search: string): DevView | null {
  const value = new URLSearchParams(search).get("dev");
  return value === "preview" || value === "db" || value === "profile" ? value : null;
}

/**
 * Shows (at a section, when named) or leaves the profile page in place, without reloading:
 * what the pages hold in memory stays. The address follows, so a reload shows the same screen.
 * Opening it from the frame goes through `openProfile` (leaving.ts), which asks first.
 */
export function setProfileView(open: boolean, section?: string): void {
  const url = new URL(window.location.href);
  url.search = open ? "?dev=profile" : "";
  url.hash = open && section ? section : "";
  window.history.replaceState(window.history.state, "", url.toString());
  useGate.setState({ profile: open });
}
