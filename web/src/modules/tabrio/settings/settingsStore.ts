// The page's one store of sheet settings documents. Documents are read once per sheet, a
// change is written 300 ms after the last change of its key, writes of a sheet run one after
// the other, and a sheet whose settings cannot be read refuses changes instead of keeping
// them in memory where they would silently be lost.
import { COMMAND_ERRORS } from "../../../ipc/errors";
import type { SheetSetting } from "../api";
import { readDocument } from "./documents";

export const SETTINGS_WRITE_DELAY_MS = 300;

export interface SettingsApi {
  getSheetSettings(sheetId: string): Promise<SheetSetting[]>;
  setSheetSetting(sheetId: string, key: string, valueJson: string): Promise<unknown>;
  deleteSheetSetting(sheetId: string, key: string): Promise<unknown>;
}

/** Thrown by a change of a sheet whose settings are not loaded yet or could not be read. */
export class SettingsUnavailable extends Error {
  constructor(
    readonly reason: "notLoaded" | "unreadable",
    readonly key: string,
  ) {
    super(reason === "notLoaded" ? `Réglage « ${key} » : feuille pas encore chargée, remplacement refusé.` : `settings of the sheet unreadable (${key})`);
  }
}

/** Local keys of earlier page versions, moved into the sheet's settings on first use. */
const LEGACY_KEYS: readonly (readonly [string, string])[] = [
  ["merges", "tabrio:merges:"],
  ["cond_format", "tabrio:condformat:"],
  ["validation", "tabrio:datavalidation:"],
  ["frozen", "tabrio:frozenPanes:"],
  ["comments", "tabrio:comments:"],
  ["borders", "tabrio:borders:"],
];

interface SheetState {
  readonly docs: Map<string, unknown>;
  readonly pending: Set<string>;
  timer: ReturnType<typeof setTimeout> | null;
  chain: Promise<void>;
  /** The reason the settings could not be read, or null. */
  failure: unknown;
}

const isEmptyDocument = (doc: unknown) =>
  doc === null || doc === undefined || (Array.isArray(doc) ? doc.length === 0 : typeof doc === "object" && Object.keys(doc).length === 0);

function parse(json: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(json) };
  } catch {
    return { ok: false };
  }
}

export class SettingsStore {
  private readonly sheets = new Map<string, SheetState>();
  private readonly loading = new Map<string, Promise<SheetState>>();
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly api: SettingsApi,
    private readonly onWriteFailure: (error: unknown) => void,
    private readonly storage: Storage | null = typeof localStorage === "undefined" ? null : localStorage,
  ) {}

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * Reads the sheet's documents once; a failure is kept and answered by `failure`. `stored`
   * is a read of them already under way, taken when the sheet is not loaded or loading yet.
   */
  load(sheetId: string, stored?: Promise<SheetSetting[]>): Promise<SheetState> {
    const known = this.sheets.get(sheetId);
    if (known) return Promise.resolve(known);
    let running = this.loading.get(sheetId);
    if (!running) {
      running = this.read(sheetId, stored).finally(() => this.loading.delete(sheetId));
      this.loading.set(sheetId, running);
    }
    return running;
  }

  private async read(sheetId: string, reading?: Promise<SheetSetting[]>): Promise<SheetState> {
    const state: SheetState = { docs: new Map(), pending: new Set(), timer: null, chain: Promise.resolve(), failure: null };
    try {
      const stored = await (reading ?? this.api.getSheetSettings(sheetId));
      for (const s of stored) {
        const parsed = parse(s.value_json);
        if (parsed.ok) state.docs.set(s.key, readDocument(s.key, parsed.value));
      }
      await this.moveLegacy(sheetId, state);
    } catch (error) {
      state.failure = error;
    }
    this.sheets.set(sheetId, state);
    this.notify();
    return state;
  }

  private async moveLegacy(sheetId: string, state: SheetState): Promise<void> {
    if (!this.storage) return;
    for (const [key, prefix] of LEGACY_KEYS) {
      const local = this.storage.getItem(prefix + sheetId);
      if (local === null) continue;
      const parsed = parse(local);
      if (!state.docs.has(key) && parsed.ok && !isEmptyDocument(parsed.value)) {
        await this.api.setSheetSetting(sheetId, key, JSON.stringify(parsed.value));
        state.docs.set(key, readDocument(key, parsed.value));
      }
      this.storage.removeItem(prefix + sheetId);
    }
    const widths = this.takeLegacy("tabrio:colWidths:" + sheetId);
    const heights = this.takeLegacy("tabrio:rowHeights:" + sheetId);
    if ((widths || heights) && !state.docs.has("layout")) {
      const layout = readDocument("layout", { colWidths: widths ?? {}, rowHeights: heights ?? {} });
      if (layout !== null) {
        await this.api.setSheetSetting(sheetId, "layout", JSON.stringify(layout));
        state.docs.set("layout", layout);
      }
    }
  }

  /** A document left in local storage under the key, removed from there. */
  private takeLegacy(key: string): unknown {
    const local = this.storage?.getItem(key) ?? null;
    if (local === null) return null;
    this.storage!.removeItem(key);
    const parsed = parse(local);
    return parsed.ok ? parsed.value : null;
  }

  /** Why the sheet's settings are unavailable, or null when they were read. */
  failure(sheetId: string): unknown {
    return this.sheets.get(sheetId)?.failure ?? null;
  }

  document(sheetId: string, key: string): unknown {
    return this.sheets.get(sheetId)?.docs.get(key);
  }

  /** Every document of a loaded sheet. */
  documents(sheetId: string): ReadonlyMap<string, unknown> {
    return this.loadedState(sheetId, "*").docs;
  }

  /** Changes a document and schedules its write; an empty document removes the key. */
  change(sheetId: string, key: string, doc: unknown): void {
    const state = this.loadedState(sheetId, key);
    const read = readDocument(key, doc);
    if (isEmptyDocument(read)) state.docs.delete(key);
    else state.docs.set(key, read);
    state.pending.add(key);
    if (state.timer) clearTimeout(state.timer);
    state.timer = setTimeout(() => {
      state.timer = null;
      this.flush(sheetId).catch(this.onWriteFailure);
    }, SETTINGS_WRITE_DELAY_MS);
    this.notify();
  }

  /** Writes every pending key of the sheet now; rejects with the first failure. */
  flush(sheetId: string): Promise<void> {
    const state = this.sheets.get(sheetId);
    if (!state || state.failure) return Promise.resolve();
    if (state.timer) {
      clearTimeout(state.timer);
      state.timer = null;
    }
    const run = state.chain.then(() => this.writePending(sheetId, state));
    state.chain = run.catch(() => undefined);
    return run;
  }

  private async writePending(sheetId: string, state: SheetState): Promise<void> {
    const keys = [...state.pending];
    state.pending.clear();
    let failure: unknown = null;
    for (const key of keys) {
      const doc = state.docs.get(key);
      try {
        await this.writeKey(sheetId, key, doc);
      } catch (error) {
        if (COMMAND_ERRORS.is(error) && error.kind === "NotFound") continue;
        if (state.docs.get(key) === doc) state.pending.add(key);
        failure ??= error;
      }
    }
    if (failure) throw failure;
  }

  private writeKey(sheetId: string, key: string, doc: unknown): Promise<unknown> {
    return doc === undefined ? this.api.deleteSheetSetting(sheetId, key) : this.api.setSheetSetting(sheetId, key, JSON.stringify(doc));
  }

  /**
   * Writes whole documents at once, in order, after the pending ones (null removes a key);
   * the memory follows each successful write, and the first failure rejects.
   */
  async replace(sheetId: string, docs: ReadonlyMap<string, unknown>): Promise<void> {
    const state = this.loadedState(sheetId, [...docs.keys()].join(", "));
    await this.flush(sheetId);
    for (const [key, doc] of docs) {
      const read = readDocument(key, doc);
      const kept = isEmptyDocument(read) ? undefined : read;
      await this.writeKey(sheetId, key, kept);
      if (kept === undefined) state.docs.delete(key);
      else state.docs.set(key, kept);
    }
    this.notify();
  }

  /** Forgets a sheet's documents and pending writes (after a restore); the next use reads them again. */
  forget(sheetId: string): void {
    const state = this.sheets.get(sheetId);
    if (state?.timer) clearTimeout(state.timer);
    this.sheets.delete(sheetId);
    this.notify();
  }

  private loadedState(sheetId: string, key: string): SheetState {
    const state = this.sheets.get(sheetId);
    if (!state) throw new SettingsUnavailable("notLoaded", key);
    if (state.failure) throw new SettingsUnavailable("unreadable", key);
    return state;
  }

  private notify(): void {
    for (const l of this.listeners) l();
  }
}
