// The page's command registry: every action the frame and the shown module offer to the
// palette and to keyboard shortcuts, with the user's habits (how often each was used, kept
// across restarts; the last ten used, kept for the browser session).
import type { ComponentType } from "react";

export interface Command {
  readonly id: string;
  readonly label: { readonly fr: string; readonly en: string };
  readonly keywords?: readonly string[];
  /** Shown through the key "categories.<category>", the category itself when untranslated. */
  readonly category: string;
  /** "global", or the route whose page offers it. */
  readonly context: string;
  readonly icon?: ComponentType<{ className?: string }>;
  /** Such as "Ctrl+Shift+A": shown, and run by the palette's key listener. */
  readonly shortcut?: string;
  /** Shown only: keys the page handles itself. */
  readonly shortcutHint?: string;
  readonly action: () => void;
  readonly disabled?: () => boolean;
  /** The palette stays open with its query after the command ran. */
  readonly keepOpen?: boolean;
}

/** An action carrying this mark is a placeholder and is never offered. */
export const STUB_MARK = Symbol.for("varelix.command.stub");

export const FREQUENCY_KEY = "varelix:cmd-palette:freq";
export const RECENT_KEY = "varelix:cmd-palette:recent";
const RECENT_LIMIT = 10;

function storage(kind: "localStorage" | "sessionStorage"): Storage | null {
  try {
    return globalThis[kind] ?? null;
  } catch {
    return null;
  }
}

function readJson(kind: "localStorage" | "sessionStorage", key: string): unknown {
  try {
    const raw = storage(kind)?.getItem(key);
    return raw ? JSON.parse(raw) : null;
  } catch {
    return null;
  }
}

function writeJson(kind: "localStorage" | "sessionStorage", key: string, value: unknown): void {
  try {
    storage(kind)?.setItem(key, JSON.stringify(value));
  } catch {
    // Habits only sharpen the ranking; losing them is no error for the user.
  }
}

function readFrequencies(): Map<string, number> {
  const stored = readJson("localStorage", FREQUENCY_KEY);
  const counts = new Map<string, number>();
  if (!stored || typeof stored !== "object" || Array.isArray(stored)) return counts;
  for (const [id, count] of Object.entries(stored)) {
    if (typeof count === "number" && Number.isFinite(count) && count > 0) counts.set(id, count);
  }
  return counts;
}

function readRecent(): string[] {
  const stored = readJson("sessionStorage", RECENT_KEY);
  if (!Array.isArray(stored)) return [];
  return stored.filter((id): id is string => typeof id === "string").slice(0, RECENT_LIMIT);
}

function isStub(command: Command): boolean {
  return (command.action as unknown as Record<symbol, unknown>)[STUB_MARK] !== undefined;
}

export class CommandRegistry {
  private readonly commands = new Map<string, Command>();
  private readonly frequencies = readFrequencies();
  private recent = readRecent();
  private readonly listeners = new Set<() => void>();
  private version = 0;

  /** Adds (or replaces) a command; the returned function removes it while it is still this one. */
  register(command: Command): () => void {
    if (isStub(command)) return () => {};
    this.commands.set(command.id, command);
    this.changed();
    return () => {
      if (this.commands.get(command.id) !== command) return;
      this.commands.delete(command.id);
      this.changed();
    };
  }

  /** Every command without a context; else those of "global" and of that context. */
  list(filter?: { readonly context: string }): Command[] {
    const all = [...this.commands.values()];
    return filter ? all.filter((command) => command.context === "global" || command.context === filter.context) : all;
  }

  trackUsage(id: string): void {
    this.frequencies.set(id, (this.frequencies.get(id) ?? 0) + 1);
    writeJson("localStorage", FREQUENCY_KEY, Object.fromEntries(this.frequencies));
    this.recent = [id, ...this.recent.filter((other) => other !== id)].slice(0, RECENT_LIMIT);
    writeJson("sessionStorage", RECENT_KEY, this.recent);
    this.changed();
  }

  getFrequency(id: string): number {
    return this.frequencies.get(id) ?? 0;
  }

  /** The place of the id in the recent list, newest 0; -1 when absent. */
  getRecencyIndex(id: string): number {
    return this.recent.indexOf(id);
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  getVersion(): number {
    return this.version;
  }

  private changed(): void {
    this.version += 1;
    for (const listener of this.listeners) listener();
  }
}

/** The page's one registry. */
export const commandRegistry = new CommandRegistry();

export const registerCommand = (command: Command) => commandRegistry.register(command);
export const listCommands = (filter?: { readonly context: string }) => commandRegistry.list(filter);
export const trackUsage = (id: string) => commandRegistry.trackUsage(id);
