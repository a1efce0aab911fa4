// The version summaries that badges show, one cache per kind ("tabrio", …), filled by the
// first badge's loader and reloaded after version actions; load failures leave it as it was.
import { useEffect, useSyncExternalStore } from "react";

export interface VersionSummary {
  readonly versions: number;
  readonly milestones: number;
  readonly variants: number;
  readonly lastMilestone: string | null;
  readonly lastAt: number;
}

export type SummaryLoader = () => Promise<{ id: string; summary: VersionSummary }[]>;

interface Cache {
  entries: Map<string, VersionSummary>;
  loader: SummaryLoader;
  loading: boolean;
  version: number;
}

const caches = new Map<string, Cache>();
const listeners = new Set<() => void>();
let generation = 0;

function notify(): void {
  generation++;
  for (const l of listeners) l();
}

async function load(cache: Cache): Promise<void> {
  if (cache.loading) return;
  cache.loading = true;
  try {
    cache.entries = new Map((await cache.loader()).map((e) => [e.id, e.summary]));
    cache.version++;
    notify();
  } catch {
    // a badge without figures is better than an error on every card
  } finally {
    cache.loading = false;
  }
}

/** Reloads the summaries of a kind, unless a load runs. */
export function refreshVersionSummaries(kind: string): void {
  const cache = caches.get(kind);
  if (cache) void load(cache);
}

/** The summary of one owner, loading the kind's cache on first use. */
export function useVersionSummary(kind: string, id: string, loader: SummaryLoader): VersionSummary | null {
  useEffect(() => {
    if (caches.has(kind)) return;
    const cache: Cache = { entries: new Map(), loader, loading: false, version: 0 };
    caches.set(kind, cache);
    void load(cache);
  }, [kind, loader]);
  useSyncExternalStore(
    (l) => (listeners.add(l), () => listeners.delete(l)),
    () => generation,
  );
  return caches.get(kind)?.entries.get(id) ?? null;
}
