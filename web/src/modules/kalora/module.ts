// The calendar as the shell knows it today: its events in the global search, the events that
// actions point at, and its part of the export and of the diagnostics. No page yet.
import { Calendar } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";
import { jsonExportFile } from "../../app/settings/dataExport";
import { eventLine } from "../../app/search/globalSearch";
import { countOf } from "../../app/settings/diagnostics";
import { listEvents, searchEvents, type Event } from "./api";

const DAY_MS = 86_400_000;
const HOUR_MS = 3_600_000;

/** The events with an occurrence in the range, each once however often it recurs. */
async function eventsBetween(from: number, to: number): Promise<Event[]> {
  const byId = new Map<string, Event>();
  for (const occurrence of await listEvents({ from, to })) byId.set(occurrence.event.id, occurrence.event);
  return [...byId.values()];
}

export const kalora: ModuleDeclaration = {
  route: "kalora",
  nav: { labelKey: "routes.kalora", icon: Calendar, name: { fr: "Agenda", en: "Calendar" }, keywords: ["kalora", "calendrier", "événement"] },
  page: null,
  search: {
    labelKey: "search.modules.kalora",
    run: async (query, limit, locale) =>
      (await searchEvents(query))
        .slice(0, limit)
        .map(({ event }) => ({ module: "kalora", target: event.id, title: event.title, detail: eventLine(event.starts_at, event.location, locale) })),
  },
  sources: { sourceTypes: ["kalora_event"], targetOf: (_type, id) => id },
  exportPart: async (now) => {
    const events = await eventsBetween(now - 5 * 365 * DAY_MS, now + 365 * DAY_MS);
    return [jsonExportFile("kalora/events.json", "kalora_events", "- kalora/events.json : vos événements (cinq ans en arrière, un an en avant) ;", events)];
  },
  diagnostics: async () => {
    const now = Date.now();
    return [await countOf("diagnostics.upcoming", "KALORA upcoming   : ", () => listEvents({ from: now, to: now + 720 * HOUR_MS }))];
  },
};
