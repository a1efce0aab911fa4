// Automatic versions while a document is open: one attempt when it opens, one every minute
// (at most one version per ten minutes), and a guard attempt before a restore. Attempts never
// overlap; the back end decides whether anything changed. Failures only reach the console.
import { autoVersionsToRemove } from "./retention";
import type { VersionRow } from "./types";

export const TICK_MS = 60_000;
const TEN_MINUTES = 600_000;
export const AUTO_VERSIONS_KEY = "versions:auto";

export interface VersionStore {
  list(ownerId: string): Promise<VersionRow[]>;
  createAuto(ownerId: string): Promise<VersionRow | null>;
  remove(versionId: string): Promise<unknown>;
}

export interface RoutineInputs {
  readonly ownerId: string;
  /** The owner's update time; the page may give the largest safe integer to leave the decision to the back end. */
  updatedAt(): number;
  dirty(): boolean;
  flush(): Promise<void>;
  readonly store: VersionStore;
  /** Called after a version was stored (the revision moved). */
  onRevision(revision: number): void;
  readonly enabled?: () => boolean;
  readonly now?: () => number;
}

type Reason = "open" | "tick" | "guard";

export const autoVersionsEnabled = () => (typeof localStorage === "undefined" ? true : localStorage.getItem(AUTO_VERSIONS_KEY) !== "off");

export class AutoVersionRoutine {
  private newest: number | null = null;
  private lastNull: number | null = null;
  private listed = false;
  private running = false;
  private timer: ReturnType<typeof setInterval> | null = null;
  revision = 0;

  constructor(private readonly inputs: RoutineInputs) {}

  private now(): number {
    return (this.inputs.now ?? Date.now)();
  }

  /** Lists the versions, makes the "open" attempt and starts the minute ticks. */
  async start(): Promise<void> {
    this.timer = setInterval(() => void this.attempt("tick"), TICK_MS);
    try {
      const rows = await this.inputs.store.list(this.inputs.ownerId);
      this.newest = rows.reduce<number | null>((m, r) => (m === null || r.at > m ? r.at : m), null);
      this.listed = true;
    } catch (error) {
      console.warn("[versions] historique illisible", error);
      return;
    }
    await this.attempt("open");
  }

  stop(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }

  /** Before a restore: writes pending edits and keeps the current state when it changed. */
  guard(): Promise<void> {
    return this.listed ? this.attempt("guard") : Promise.resolve();
  }

  async attempt(reason: Reason): Promise<void> {
    const enabled = (this.inputs.enabled ?? autoVersionsEnabled)();
    if (this.running || (!enabled && reason !== "guard")) return;
    if (reason === "tick" && this.newest !== null && this.now() - Math.max(this.newest, this.lastNull ?? 0) < TEN_MINUTES) return;
    this.running = true;
    try {
      let updatedAt = this.inputs.updatedAt();
      if (reason !== "open" && this.inputs.dirty()) {
        await this.inputs.flush();
        updatedAt = this.now();
      }
      if (this.newest !== null && updatedAt <= this.newest) return;
      const row = await this.inputs.store.createAuto(this.inputs.ownerId);
      if (row === null) {
        this.lastNull = this.now();
        return;
      }
      this.newest = row.at;
      const rows = await this.inputs.store.list(this.inputs.ownerId);
      for (const id of autoVersionsToRemove(rows, this.now())) await this.inputs.store.remove(id);
      this.revision++;
      this.inputs.onRevision(this.revision);
    } catch (error) {
      console.warn("[versions] version automatique non prise", error);
    } finally {
      this.running = false;
    }
  }
}
