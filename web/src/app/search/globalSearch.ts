// The global search: the calendar, the file index, the notes and the documents searched at
// once; a search that fails is left out, each module keeps its first five results, and the
// groups with the most results come first.
import { search as searchFiles } from "../../modules/foldane/api";
import { searchEvents } from "../../modules/kalora/api";
import { searchNotes } from "../../modules/notella/api";
import { searchDocuments } from "../../modules/scriva/api";
import type { Route } from "../routes";

export const SEARCH_MIN_LENGTH = 2;
export const SEARCH_DELAY_MS = 250;
const PER_MODULE = 5;
const EXCERPT_LENGTH = 100;

/** The modules the filter chips name, in their order. */
export const SEARCH_FILTERS = ["scriva", "notella", "tabrio", "foldane", "kalora"] as const;
export type SearchFilter = (typeof SEARCH_FILTERS)[number];

export type SearchModule = "kalora" | "foldane" | "notella" | "scriva";

export type SearchResult =
  | { readonly module: "kalora"; readonly target: string; readonly title: string; readonly startsAt: number; readonly location: string | null }
  | { readonly module: "foldane"; readonly target: string; readonly title: string; readonly path: string }
  | { readonly module: "notella" | "scriva"; readonly target: string; readonly title: string; readonly excerpt: string };

export interface SearchGroup {
  readonly module: SearchModule;
  readonly results: readonly SearchResult[];
}

export interface SearchBackend {
  kalora(query: string): Promise<readonly SearchResult[]>;
  foldane(query: string): Promise<readonly SearchResult[]>;
  notella(query: string): Promise<readonly SearchResult[]>;
  scriva(query: string): Promise<readonly SearchResult[]>;
}

const excerpt = (text: string | null) => (text ?? "").slice(0, EXCERPT_LENGTH);

export const backendSearch: SearchBackend = {
  kalora: async (query) =>
    (await searchEvents(query)).map(({ event }) => ({
      module: "kalora",
      target: event.id,
      title: event.title,
      startsAt: event.starts_at,
      location: event.location,
    })),
  foldane: async (query) =>
    (await searchFiles(query, { kind: "all_disks" }, PER_MODULE)).map((hit) => ({
      module: "foldane",
      target: hit.canonical_path,
      title: hit.name,
      path: hit.canonical_path,
    })),
  notella: async (query) =>
    (await searchNotes(query)).map((note) => ({ module: "notella", target: note.id, title: note.title, excerpt: excerpt(note.content_text) })),
  scriva: async (query) =>
    (await searchDocuments(query)).map((doc) => ({ module: "scriva", target: doc.id, title: doc.title, excerpt: excerpt(doc.content_text) })),
};

const MODULES: readonly SearchModule[] = ["kalora", "foldane", "notella", "scriva"];

/** Runs the four searches together; a failed one gives no group. */
export async function searchEverywhere(query: string, backend: SearchBackend = backendSearch): Promise<SearchGroup[]> {
  const settled = await Promise.allSettled(MODULES.map((module) => backend[module](query)));
  const groups: SearchGroup[] = [];
  settled.forEach((outcome, index) => {
    if (outcome.status === "fulfilled" && outcome.value.length > 0) groups.push({ module: MODULES[index], results: outcome.value.slice(0, PER_MODULE) });
  });
  // A stable sort keeps the modules' own order between equal counts.
  return groups.sort((a, b) => b.results.length - a.results.length);
}

/** The groups the chips leave shown. */
export function visibleGroups(groups: readonly SearchGroup[], enabled: ReadonlySet<SearchFilter>): SearchGroup[] {
  return groups.filter((group) => enabled.has(group.module));
}

/** Turning a chip off never leaves none on. */
export function toggleFilter(enabled: ReadonlySet<SearchFilter>, filter: SearchFilter): Set<SearchFilter> {
  const next = new Set(enabled);
  if (next.has(filter)) {
    if (next.size > 1) next.delete(filter);
  } else next.add(filter);
  return next;
}

/** The page a result opens. */
export const resultRoute = (result: SearchResult): Route => result.module;

/** "12 mars 2027, 09:30 · Salle B": the event's start in the user's locale and its place. */
export function eventLine(startsAt: number, location: string | null, locale: string): string {
  const when = new Intl.DateTimeFormat(locale, { day: "numeric", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" }).format(new Date(startsAt));
  return location ? `${when} · ${location}` : when;
}
