// The global search: every module that declares a search is asked at once; a search that
// fails is left out, each module keeps its first five results, and the groups with the most
// results come first.
import { modules, type SearchHit } from "../moduleContract";
import type { Route } from "../routes";

export const SEARCH_MIN_LENGTH = 2;
export const SEARCH_DELAY_MS = 250;
export const SEARCH_PER_MODULE = 5;
const EXCERPT_LENGTH = 100;

export interface SearchGroup {
  readonly module: Route;
  readonly results: readonly SearchHit[];
}

/** One module's search, as the dialog runs it. */
export interface SearchSource {
  readonly module: Route;
  readonly labelKey: string;
  run(query: string, limit: number, locale: string): Promise<readonly SearchHit[]>;
}

/** The searches the declared modules offer, in their order. */
export function declaredSearches(): SearchSource[] {
  return modules().flatMap((module) => (module.search ? [{ module: module.route, ...module.search }] : []));
}

/** The first 100 characters of a text, for the line under a title. */
export const excerptOf = (text: string | null | undefined) => (text ?? "").slice(0, EXCERPT_LENGTH);

const folded = (text: string) => text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");

/** Whether one of the texts contains the query, ignoring case and accents (for searches over a list). */
export function matchesQuery(query: string, ...texts: readonly (string | null | undefined)[]): boolean {
  const wanted = folded(query.trim());
  return texts.some((text) => text != null && folded(text).includes(wanted));
}

/** Runs the searches together; a failed one gives no group. */
export async function searchEverywhere(query: string, locale: string, sources: readonly SearchSource[] = declaredSearches()): Promise<SearchGroup[]> {
  const settled = await Promise.allSettled(sources.map((source) => source.run(query, SEARCH_PER_MODULE, locale)));
  const groups: SearchGroup[] = [];
  settled.forEach((outcome, index) => {
    if (outcome.status === "fulfilled" && outcome.value.length > 0) groups.push({ module: sources[index].module, results: outcome.value.slice(0, SEARCH_PER_MODULE) });
  });
  // A stable sort keeps the modules' own order between equal counts.
  return groups.sort((a, b) => b.results.length - a.results.length);
}

/** The groups the chips leave shown. */
export function visibleGroups(groups: readonly SearchGroup[], enabled: ReadonlySet<Route>): SearchGroup[] {
  return groups.filter((group) => enabled.has(group.module));
}

/** Turning a chip off never leaves none on. */
export function toggleFilter(enabled: ReadonlySet<Route>, filter: Route): Set<Route> {
  const next = new Set(enabled);
  if (next.has(filter)) {
    if (next.size > 1) next.delete(filter);
  } else next.add(filter);
  return next;
}

/** "12 mars 2027, 09:30 · Salle B": the event's start in the user's locale and its place. */
export function eventLine(startsAt: number, location: string | null, locale: string): string {
  const when = new Intl.DateTimeFormat(locale, { day: "numeric", month: "short", year: "numeric", hour: "2-digit", minute: "2-digit" }).format(new Date(startsAt));
  return location ? `${when} · ${location}` : when;
}
