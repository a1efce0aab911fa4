// The calendar's commands: events and their recurring series, occurrences in a window,
// iCalendar import and export, search and the colour palette. Failures are `CommandError`.
import { grantFileAccess } from "../../app/api";
import { invoke, invokeCreate } from "../../ipc/invoke";
import type { PaletteColor } from "../../ui/palette";

/**
 * A live event; times in ms (UTC). For a series, `starts_at`/`ends_at` are its first
 * occurrence; `recurrence_exceptions` and `metadata` are JSON texts, not values.
 */
export interface Event {
  readonly id: string;
  readonly title: string;
  readonly description: string | null;
  readonly location: string | null;
  readonly starts_at: number;
  readonly ends_at: number;
  readonly all_day: boolean;
  readonly color_id: number | null;
  readonly color_hex: string | null;
  readonly recurrence_rule: string | null;
  readonly recurrence_exceptions: string | null;
  readonly reminder_minutes: number | null;
  readonly metadata: string | null;
  readonly linkado_action_id: string | null;
  readonly created_at: number;
  readonly updated_at: number;
}

/** What creation and update send; `recurrence_rule` is an RRULE value without "RRULE:". */
export interface EventInput {
  readonly title: string;
  readonly description?: string | null;
  readonly location?: string | null;
  readonly starts_at: number;
  readonly ends_at: number;
  readonly all_day?: boolean | null;
  readonly color_id?: number | null;
  readonly color_hex?: string | null;
  readonly recurrence_rule?: string | null;
  readonly recurrence_exceptions?: string | null;
  readonly reminder_minutes?: number | null;
  readonly metadata?: string | null;
}

/** Which part of a series an edit or a deletion concerns. */
export type EditScope = "this_only" | "this_and_future" | "all";

/** A window of time: `from` included, `to` excluded, in ms. */
export interface EventRange {
  readonly from: number;
  readonly to: number;
}

export interface EventOccurrence {
  readonly event: Event;
  readonly occurrence_starts_at: number;
  readonly occurrence_ends_at: number;
  readonly is_recurring: boolean;
  /** The event's id, "@", and the occurrence's start. */
  readonly occurrence_id: string;
}

export interface ImportConflict {
  readonly uid: string;
  readonly existing_title: string;
  readonly incoming_title: string;
}

export interface ImportErrorEntry {
  readonly uid: string | null;
  readonly summary: string | null;
  readonly message: string;
}

export interface IcalImportReport {
  readonly count_imported: number;
  readonly count_conflicts: number;
  readonly count_errors: number;
  readonly conflicts: ImportConflict[];
  readonly errors: ImportErrorEntry[];
}

export interface IcalExportReport {
  readonly count_exported: number;
  readonly file_size_bytes: number;
  readonly file_path: string;
}

/** A match; a lower (more negative) `rank` is a better one. */
export interface EventSearchHit {
  readonly event: Event;
  readonly rank: number;
}

export type EventColor = PaletteColor;

/** The payload of "kalora:reminder:fired": one due occurrence. */
export interface ReminderFiredPayload {
  readonly event_id: string;
  readonly occurrence_starts_at: number;
  readonly title: string;
  readonly reminder_minutes: number;
}

export const createEvent = (input: EventInput) => invokeCreate<Event>("cmd_kalora_create_event", { input });

/** The live event, or null. */
export const getEvent = (id: string) => invoke<Event | null>("cmd_kalora_get_event", { id });

export const updateEvent = (id: string, patch: EventInput, scope: EditScope) => invoke<Event>("cmd_kalora_update_event", { id, patch, scope });

/** The occurrences of every live event that overlap the window. */
export const listEvents = (range: EventRange) => invoke<EventOccurrence[]>("cmd_kalora_list_events", { range });

/** Leaves one occurrence out of its series; answers the series. */
export const excludeOccurrence = (id: string, occurrenceStartsAt: number) =>
  invoke<Event>("cmd_kalora_exclude_occurrence", { id, occurrenceStartsAt });

export const deleteEvent = (id: string, scope: EditScope) => invoke<null>("cmd_kalora_delete_event", { id, scope });

/** The files the import reads and the export writes. */
export const ICS_FILTER = { name: "iCalendar", extensions: ["ics"] } as const;

/** The import reads only a file the user handed over: the chosen file is granted first. */
export async function importIcal(inputPath: string): Promise<IcalImportReport> {
  await grantFileAccess(inputPath);
  return invoke<IcalImportReport>("cmd_kalora_import_ical", { inputPath });
}

/** Writes the events of the window, or all events when `range` is null. */
export const exportIcal = (range: EventRange | null, outputPath: string) =>
  invoke<IcalExportReport>("cmd_kalora_export_ical", { range, outputPath });

/** At most 50 events, best match first. */
export const searchEvents = (query: string) => invoke<EventSearchHit[]>("cmd_kalora_search", { query });

export const listColors = () => invoke<EventColor[]>("cmd_kalora_list_colors");
