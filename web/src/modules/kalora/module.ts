// What the calendar tells the shell about itself: its page (item targets are event ids, or
// "<event id>@<occurrence start>" for one occurrence; "intent:new" opens a new event and
// "intent:open:<path>" imports an .ics file), its search, its recent events, its palette
// commands and the artefacts of kind "kalora_event" that other modules point at.
import { Calendar, CalendarDays, Download, Upload } from "lucide-react";
import { chooseFile } from "../../ipc/dialog";
import type { ModuleDeclaration, RecentEntry, SearchHit } from "../../app/moduleContract";
import { jsonExportFile } from "../../app/settings/dataExport";
import { countOf } from "../../app/settings/diagnostics";
import { ICS_FILTER, listEvents, searchEvents, type Event } from "./api";
import { useCalendar } from "./store";

const DAY = 86_400_000;
/** Recent events are read from the events with an occurrence within a year either side. */
const RECENT_SPAN = 365 * DAY;
const EXPORT_BACK = 5 * 365 * DAY;
const EXPORT_AHEAD = 365 * DAY;
const UPCOMING = 30 * DAY;

/** The events with an occurrence in [from, to), each once however often it recurs. */
export async function eventsBetween(from: number, to: number): Promise<Event[]> {
  const byId = new Map<string, Event>();
  for (const occurrence of await listEvents({ from, to })) byId.set(occurrence.event.id, occurrence.event);
  return [...byId.values()];
}

/** The line under an event's title: its start on the user's clock, and its place. */
export function eventDetail(event: Event, locale = globalThis.document?.documentElement.lang || "fr"): string {
  const when = new Intl.DateTimeFormat(locale, event.all_day ? { dateStyle: "medium", timeZone: "UTC" } : { dateStyle: "medium", timeStyle: "short" }).format(event.starts_at);
  return event.location ? `${when} · ${event.location}` : when;
}

export function eventHits(events: readonly Event[], limit: number, locale?: string): SearchHit[] {
  return events.slice(0, limit).map((event) => ({ module: "kalora", target: event.id, title: event.title, detail: eventDetail(event, locale) }));
}

export function recentEntries(events: readonly Event[], limit: number): RecentEntry[] {
  return [...events]
    .sort((a, b) => b.updated_at - a.updated_at)
    .slice(0, limit)
    .map((event) => ({ module: "kalora", target: event.id, title: event.title, updatedAt: event.updated_at }));
}

export const kalora: ModuleDeclaration = {
  route: "kalora",
  nav: { labelKey: "routes.kalora", icon: Calendar, name: { fr: "Agenda", en: "Calendar" }, keywords: ["kalora", "calendrier", "événement"] },
  page: {
    load: () => import("./KaloraPage"),
    quickCreate: true,
    // Its import command hands it "intent:open:<path>" itself: .ics files are not among
    // the files the program opens.
    intents: ["new"],
    artefact: "kalora_event",
    create: { label: { fr: "Nouvel événement", en: "New event" }, keywords: ["agenda", "calendar", "événement", "event", "rendez-vous", "créer", "create"] },
  },
  search: {
    labelKey: "search.modules.kalora",
    run: async (query, limit, locale) => eventHits((await searchEvents(query)).map((hit) => hit.event), limit, locale),
  },
  recent: async (limit) => {
    const now = Date.now();
    return recentEntries(await eventsBetween(now - RECENT_SPAN, now + RECENT_SPAN), limit);
  },
  commands: (shell) => [
    {
      id: "kalora.today",
      label: { fr: "Agenda : aujourd'hui", en: "Calendar: today" },
      keywords: ["agenda", "calendar", "aujourd'hui", "today"],
      category: "kalora",
      context: "global",
      icon: CalendarDays,
      action: () => {
        useCalendar.getState().today();
        shell.navigate("kalora");
      },
    },
    {
      id: "kalora.import",
      label: { fr: "Importer un fichier iCalendar (.ics)…", en: "Import an iCalendar file (.ics)…" },
      keywords: ["agenda", "calendar", "ics", "ical", "importer", "import"],
      category: "kalora",
      context: "global",
      icon: Upload,
      action: () => {
        void chooseFile([ICS_FILTER]).then((path) => path && shell.open("kalora", `intent:open:${path}`));
      },
    },
    {
      id: "kalora.export",
      label: { fr: "Exporter l'agenda en iCalendar (.ics)…", en: "Export the calendar as iCalendar (.ics)…" },
      keywords: ["agenda", "calendar", "ics", "ical", "exporter", "export"],
      category: "kalora",
      context: "global",
      icon: Download,
      action: () => {
        useCalendar.getState().ask("export");
        shell.navigate("kalora");
      },
    },
  ],
  sources: { sourceTypes: ["kalora_event"], targetOf: (_type, sourceId) => sourceId },
  bridge: {
    source: "event",
    needsQuery: true,
    find: async (typed, limit) => (await searchEvents(typed)).slice(0, limit).map(({ event }) => ({ kind: "kalora_event", ref: event.id, label: event.title })),
  },
  exportPart: async (now) => {
    const events = await eventsBetween(now - EXPORT_BACK, now + EXPORT_AHEAD);
    return [jsonExportFile("kalora/events.json", "kalora_events", "- kalora/events.json : vos événements (cinq ans en arrière, un an en avant) ;", events)];
  },
  diagnostics: async () => {
    const now = Date.now();
    return [await countOf("diagnostics.upcoming", "KALORA upcoming   : ", () => listEvents({ from: now, to: now + UPCOMING }))];
  },
};
