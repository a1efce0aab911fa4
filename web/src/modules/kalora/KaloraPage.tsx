// The calendar page: the occurrences of the visible window in a month, week, day or agenda
// view, the event dialog, the choices a series asks for (this occurrence, this and the
// following ones, the whole series), search, and iCalendar import and export.
//
// A series is one stored event: moving or editing a single occurrence creates a stand-alone
// copy first and then excludes the occurrence from the series, so a failure between the two
// leaves a duplicate to clean up rather than a lost occurrence.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useActivity } from "../../app/activity";
import { QUICK_CREATE_EVENT } from "../../app/moduleContract";
import { useTargets } from "../../app/targets";
import { chooseFile, chooseSavePath } from "../../ipc/dialog";
import { listen } from "../../ipc/events";
import { Button } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { PALETTE } from "../../ui/palette";
import {
  createEvent,
  deleteEvent,
  excludeOccurrence,
  ICS_FILTER,
  exportIcal,
  getEvent,
  importIcal,
  listColors,
  listEvents,
  searchEvents,
  updateEvent,
  type Event,
  type EventColor,
  type EventInput,
  type EventOccurrence,
  type EventRange,
  type EventSearchHit,
  type IcalImportReport,
} from "./api";
import { AgendaView, MonthView, TimeGridView, type ViewProps } from "./CalendarViews";
import { addDays, atMinute, dateField, fromFields, HOUR, startOfMonth, viewWindow, visibleDays, VIEWS, type View } from "./calendarDates";
import { useOccurrenceDrag } from "./dragging";
import { ChoiceDialog, EventDialog, Modal } from "./EventDialog";
import { detachedOccurrence, endedBefore, exclusionsText, failureText, inputOf, parseEventTarget, pickOccurrence, seriesMoved } from "./eventEdits";
import { newForm, occurrenceForm, type EventForm, type EventValues } from "./eventForm";
import { ArtefactLinks } from "../plan-action";
import { ArtefactExtras } from "../../app/ArtefactExtras";
import { useCalendar } from "./store";

const DAY = 86_400_000;
const SEARCH_DELAY_MS = 250;

interface Editing {
  readonly occurrence: EventOccurrence | null;
  readonly form: EventForm;
}

interface Choice {
  readonly title: string;
  readonly message: string;
  readonly choices: readonly { label: string; run(): void; danger?: boolean }[];
}

function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 60_000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

/** A single event as the one occurrence it has. */
function soleOccurrence(event: Event): EventOccurrence {
  return { event, occurrence_starts_at: event.starts_at, occurrence_ends_at: event.ends_at, is_recurring: false, occurrence_id: `${event.id}@${event.starts_at}` };
}

/** The stored event after the dialog's values, for the whole series (or the single event). */
function wholeEventInput(occurrence: EventOccurrence, values: EventValues, initialColor: number | null): EventInput {
  const { event } = occurrence;
  const delta = values.start - occurrence.occurrence_starts_at;
  const startsAt = occurrence.is_recurring ? event.starts_at + delta : values.start;
  return {
    ...inputOf(event),
    title: values.title,
    description: values.description,
    location: values.location,
    all_day: values.allDay,
    starts_at: startsAt,
    ends_at: startsAt + (values.end - values.start),
    color_id: values.colorId,
    // A free colour wins over the palette: a palette colour picked here must show.
    color_hex: values.colorId === initialColor ? event.color_hex : null,
    reminder_minutes: values.reminder,
    recurrence_rule: values.rule,
    recurrence_exceptions: values.rule === null ? null : exclusionsText(values.exclusions.map((at) => at + delta)) ?? (event.recurrence_exceptions === null ? null : "[]"),
  };
}

function newEventInput(values: EventValues): EventInput {
  return {
    title: values.title,
    description: values.description,
    location: values.location,
    starts_at: values.start,
    ends_at: values.end,
    all_day: values.allDay,
    color_id: values.colorId,
    reminder_minutes: values.reminder,
    recurrence_rule: values.rule,
  };
}

export default function KaloraPage() {
  const { t, i18n } = useTranslation("kalora");
  const locale = i18n.resolvedLanguage ?? "fr";
  const { view, cursor, setView, goTo, today, move } = useCalendar();
  const now = useNow();
  const [occurrences, setOccurrences] = useState<EventOccurrence[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [generation, setGeneration] = useState(0);
  const [colors, setColors] = useState<readonly EventColor[]>(PALETTE);
  const [editing, setEditing] = useState<Editing | null>(null);
  const [choice, setChoice] = useState<Choice | null>(null);
  const [busy, setBusy] = useState<"import" | "export" | "save" | null>(null);
  const [report, setReport] = useState<IcalImportReport | null>(null);
  const [importShare, setImportShare] = useState<number | null>(null);
  const [exporting, setExporting] = useState(false);
  const [query, setQuery] = useState("");
  const [hits, setHits] = useState<EventSearchHit[] | null>(null);
  const reload = useCallback(() => setGeneration((g) => g + 1), []);

  const days = useMemo(() => visibleDays(view, cursor), [view, cursor]);

  useEffect(() => {
    let live = true;
    const { from, to } = viewWindow(view, cursor);
    // All-day events sit on UTC days: a day more on each side catches them in every zone.
    listEvents({ from: from - DAY, to: to + DAY }).then(
      (listed) => {
        if (!live) return;
        setOccurrences(listed);
        setLoadError(null);
      },
      (error: unknown) => live && setLoadError(failureText(t, error, "errors.load")),
    );
    return () => {
      live = false;
    };
  }, [view, cursor, generation, t]);

  useEffect(() => {
    listColors().then(setColors, (error: unknown) => toast.error(failureText(t, error, "errors.colors")));
  }, [t]);

  // The event open in the dialog is what a quick capture anchors to.
  const openEvent = editing?.occurrence?.event ?? null;
  useEffect(() => {
    if (!openEvent) return;
    useActivity.getState().report({ module: "kalora", sourceType: "kalora_event", sourceId: openEvent.id, label: openEvent.title, deepLink: openEvent.id });
    return () => useActivity.getState().clear("kalora");
  }, [openEvent]);

  const failed = useCallback((operation: string) => (error: unknown) => failureText(t, error, operation), [t]);

  /** Runs a change; on success closes what is open and shows the window again. */
  const change = useCallback(
    async (call: () => Promise<unknown>, operation: string, done: string) => {
      const outcome = await runCommand(call, { busy: (running) => setBusy(running ? "save" : null), failureText: failed(operation) });
      setChoice(null);
      if (!outcome.ok) {
        reload();
        return;
      }
      setEditing(null);
      toast.success(t(done));
      reload();
    },
    [failed, reload, t],
  );

  const newAt = useCallback((start: number, allDay: boolean) => setEditing({ occurrence: null, form: newForm(start, allDay) }), []);

  const openOccurrence = useCallback((occurrence: EventOccurrence) => setEditing({ occurrence, form: occurrenceForm(occurrence) }), []);

  const importPath = useCallback(
    async (path: string) => {
      setImportShare(null);
      const release = listen<{ done: number; total: number }>("kalora:import:progress", ({ done, total }) =>
        setImportShare(total > 0 ? Math.floor((done * 100) / total) : null),
      );
      const outcome = await runCommand(() => importIcal(path), { busy: (running) => setBusy(running ? "import" : null), failureText: failed("errors.import") }).finally(release);
      if (!outcome.ok) return;
      setReport(outcome.value);
      reload();
    },
    [failed, reload],
  );

  /** Opens what a deep link, the search or a reminder names. */
  const openTarget = useCallback(
    async (target: string) => {
      if (target === "intent:new") {
        newAt(Math.ceil(Date.now() / HOUR) * HOUR, false);
        return;
      }
      if (target.startsWith("intent:open:")) {
        await importPath(target.slice("intent:open:".length));
        return;
      }
      const wanted = parseEventTarget(target);
      if (!wanted) {
        toast.error(t("errors.notFound"));
        return;
      }
      try {
        let found: EventOccurrence | null = null;
        if (wanted.occurrenceStart !== null) {
          const s = wanted.occurrenceStart;
          found = pickOccurrence(await listEvents({ from: s - 1, to: s + DAY }), wanted, Date.now());
        } else {
          const event = await getEvent(wanted.eventId);
          if (event && event.recurrence_rule === null) found = soleOccurrence(event);
          else if (event) {
            const at = Date.now();
            found =
              pickOccurrence(await listEvents({ from: at, to: at + 2 * 365 * DAY }), wanted, at) ??
              pickOccurrence(await listEvents({ from: event.starts_at - 1, to: event.starts_at + DAY }), wanted, event.starts_at);
          }
        }
        if (!found) {
          toast.error(t("errors.notFound"));
          return;
        }
        goTo(found.occurrence_starts_at);
        openOccurrence(found);
      } catch (error) {
        toast.error(failureText(t, error, "errors.open"));
      }
    },
    [goTo, importPath, newAt, openOccurrence, t],
  );

  useTargets("kalora", (target) => void openTarget(target));
  // The frame's create button opens a new event at the next full hour, as the page's own does.
  useEffect(() => {
    const create = () => newAt(Math.ceil(Date.now() / HOUR) * HOUR, false);
    window.addEventListener(QUICK_CREATE_EVENT, create);
    return () => window.removeEventListener(QUICK_CREATE_EVENT, create);
  }, [newAt]);
  // The export the palette asks for: now, and whenever it is asked while the page is shown.
  useEffect(() => {
    const take = () => {
      if (useCalendar.getState().takeAsked() === "export") setExporting(true);
    };
    take();
    return useCalendar.subscribe(take);
  }, []);

  const onlyThisOccurrence = (occurrence: EventOccurrence, copy: EventInput) =>
    change(
      async () => {
        await createEvent(copy);
        await excludeOccurrence(occurrence.event.id, occurrence.occurrence_starts_at);
      },
      "errors.save",
      "saved",
    );

  const save = (values: EventValues, recurrenceChanged: boolean) => {
    if (!editing) return;
    const occurrence = editing.occurrence;
    if (occurrence === null) {
      void change(() => createEvent(newEventInput(values)), "errors.create", "created");
      return;
    }
    const whole = wholeEventInput(occurrence, values, editing.form.colorId);
    const updateWhole = () => change(() => updateEvent(occurrence.event.id, whole, "all"), "errors.save", "saved");
    if (!occurrence.is_recurring || recurrenceChanged) {
      void updateWhole();
      return;
    }
    const copy = detachedOccurrence(occurrence.event, values.start, values.end, {
      title: values.title,
      description: values.description,
      location: values.location,
      all_day: values.allDay,
      color_id: values.colorId,
      color_hex: whole.color_hex,
      reminder_minutes: values.reminder,
    });
    setChoice({
      title: t("scope.editTitle"),
      message: t("scope.editMessage"),
      choices: [
        { label: t("scope.thisOnly"), run: () => void onlyThisOccurrence(occurrence, copy) },
        { label: t("scope.all"), run: () => void updateWhole() },
      ],
    });
  };

  const askDelete = (occurrence: EventOccurrence) => {
    const { event } = occurrence;
    const removeAll = () => change(() => deleteEvent(event.id, "all"), "errors.delete", "deleted");
    if (!occurrence.is_recurring) {
      setChoice({ title: t("scope.deleteTitle"), message: t("scope.deleteOne", { title: event.title }), choices: [{ label: t("scope.deleteConfirm"), run: () => void removeAll(), danger: true }] });
      return;
    }
    const following = endedBefore(event, occurrence.occurrence_starts_at);
    setChoice({
      title: t("scope.deleteTitle"),
      message: t("scope.deleteSeries", { title: event.title }),
      choices: [
        { label: t("scope.thisOnly"), run: () => void change(() => excludeOccurrence(event.id, occurrence.occurrence_starts_at), "errors.delete", "deleted") },
        {
          label: t("scope.thisAndFollowing"),
          run: () => void (following ? change(() => updateEvent(event.id, following, "all"), "errors.delete", "deleted") : removeAll()),
        },
        { label: t("scope.all"), run: () => void removeAll(), danger: true },
      ],
    });
  };

  const drop = useCallback(
    (occurrence: EventOccurrence, start: number, end: number) => {
      const { event } = occurrence;
      if (!occurrence.is_recurring) {
        void change(() => updateEvent(event.id, { ...inputOf(event), starts_at: start, ends_at: end }, "all"), "errors.move", "moved");
        return;
      }
      setChoice({
        title: t("scope.moveTitle"),
        message: t("scope.moveMessage", { title: event.title }),
        choices: [
          {
            label: t("scope.thisOnly"),
            run: () =>
              void change(
                async () => {
                  await createEvent(detachedOccurrence(event, start, end));
                  await excludeOccurrence(event.id, occurrence.occurrence_starts_at);
                },
                "errors.move",
                "moved",
              ),
          },
          { label: t("scope.all"), run: () => void change(() => updateEvent(event.id, seriesMoved(occurrence, start, end), "all"), "errors.move", "moved") },
        ],
      });
    },
    [change, t],
  );

  const { begin, preview } = useOccurrenceDrag(drop, openOccurrence);

  // Search as the user types, after a short pause.
  useEffect(() => {
    const text = query.trim();
    if (text === "") {
      setHits(null);
      return;
    }
    let live = true;
    const timer = window.setTimeout(() => {
      searchEvents(text).then(
        (found) => live && setHits(found),
        (error: unknown) => {
          if (!live) return;
          setHits([]);
          toast.error(failureText(t, error, "errors.search"));
        },
      );
    }, SEARCH_DELAY_MS);
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [query, t]);

  const chooseImport = async () => {
    try {
      const path = await chooseFile([ICS_FILTER]);
      if (path) await importPath(path);
    } catch (error) {
      toast.error(failureText(t, error, "errors.import"));
    }
  };

  const runExport = async (range: EventRange | null) => {
    let path: string | null;
    try {
      path = await chooseSavePath(`${t("fileName")}.ics`, [ICS_FILTER]);
    } catch (error) {
      toast.error(failureText(t, error, "errors.export"));
      return;
    }
    if (!path) return;
    const chosen = path;
    const outcome = await runCommand(() => exportIcal(range, chosen), { busy: (running) => setBusy(running ? "export" : null), failureText: failed("errors.export") });
    if (!outcome.ok) return;
    setExporting(false);
    toast.success(t("exported", { count: outcome.value.count_exported, path: outcome.value.file_path }));
  };

  const viewProps: ViewProps = {
    days,
    cursor,
    now,
    occurrences,
    preview,
    onSlot: (day, minute) => (minute === null ? newAt(day, true) : newAt(atMinute(day, minute), false)),
    onGrab: begin,
    onOpen: openOccurrence,
    onShowDay: (day) => {
      goTo(day);
      setView("day");
    },
  };

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="module-kalora" aria-busy={busy !== null}>
      <div className="flex flex-wrap items-center gap-2 border-b border-line bg-panel px-3 py-2">
        <Button variant="secondary" onClick={today}>
          {t("today")}
        </Button>
        <Button variant="ghost" aria-label={t("previous")} onClick={() => move(-1)}>
          ‹
        </Button>
        <Button variant="ghost" aria-label={t("next")} onClick={() => move(1)}>
          ›
        </Button>
        <h2 className="min-w-48 text-lg font-semibold" data-testid="kalora-period">
          {periodLabel(view, days, cursor, locale)}
        </h2>
        <input
          type="date"
          aria-label={t("goToDate")}
          className="rounded-md border border-line bg-panel px-2 py-1 text-sm"
          value={dateField(cursor)}
          onChange={(event) => {
            const picked = fromFields(event.target.value);
            if (picked !== null) goTo(picked);
          }}
        />
        <div className="flex rounded-md border border-line" role="group" aria-label={t("views.label")}>
          {VIEWS.map((v) => (
            <button key={v} type="button" aria-pressed={v === view} className={`px-3 py-1.5 text-sm ${v === view ? "bg-accent text-accent-ink" : "hover:bg-page"}`} onClick={() => setView(v)}>
              {t(`views.${v}`)}
            </button>
          ))}
        </div>
        <span className="flex-1" />
        <div className="relative">
          <input
            type="search"
            aria-label={t("search.label")}
            placeholder={t("search.placeholder")}
            className="w-56 rounded-md border border-line bg-panel px-2 py-1.5 text-sm"
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            onKeyDown={(event) => event.key === "Escape" && setQuery("")}
          />
          {hits !== null && (
            <ul role="listbox" aria-label={t("search.results")} className="absolute right-0 z-30 mt-1 max-h-80 w-80 overflow-y-auto rounded-md border border-line bg-panel shadow-lg">
              {hits.length === 0 ? (
                <li className="px-3 py-2 text-sm text-muted">{t("search.none")}</li>
              ) : (
                hits.map(({ event }) => (
                  <li key={event.id} role="option" aria-selected={false}>
                    <button
                      type="button"
                      className="flex w-full flex-col px-3 py-2 text-left text-sm hover:bg-page"
                      onClick={() => {
                        setQuery("");
                        void openTarget(event.id);
                      }}
                    >
                      <span className="font-medium">{event.title}</span>
                      <span className="text-xs text-muted">{hitLine(event, locale)}</span>
                    </button>
                  </li>
                ))
              )}
            </ul>
          )}
        </div>
        <Button variant="secondary" disabled={busy !== null} onClick={() => void chooseImport()}>
          {busy === "import" ? (importShare === null ? t("importing") : t("importingShare", { percent: importShare })) : t("import")}
        </Button>
        <Button variant="secondary" disabled={busy !== null} onClick={() => setExporting(true)}>
          {busy === "export" ? t("exporting") : t("export")}
        </Button>
        <Button onClick={() => newAt(Math.ceil(Date.now() / HOUR) * HOUR, false)}>{t("newEvent")}</Button>
      </div>
      {loadError && (
        <p role="alert" className="border-b border-line bg-warn-bg px-3 py-2 text-sm">
          {loadError}{" "}
          <button type="button" className="underline" onClick={reload}>
            {t("retry")}
          </button>
        </p>
      )}
      <div className="min-h-0 flex-1 overflow-auto">
        {view === "month" && <MonthView {...viewProps} />}
        {(view === "week" || view === "day") && <TimeGridView key={view} {...viewProps} />}
        {view === "agenda" && <AgendaView {...viewProps} />}
      </div>

      {editing && (
        <EventDialog
          key={editing.occurrence?.occurrence_id ?? "new"}
          initial={editing.form}
          existing={editing.occurrence !== null}
          recurring={editing.occurrence?.event.recurrence_rule != null}
          colors={colors}
          busy={busy === "save"}
          onSave={save}
          onDelete={() => editing.occurrence && askDelete(editing.occurrence)}
          onClose={() => setEditing(null)}
          links={
            editing.occurrence && (
              <>
                <ArtefactLinks source={{ sourceType: "kalora_event", sourceId: editing.occurrence.event.id, sourceLabel: editing.occurrence.event.title, sourceDeepLink: editing.occurrence.event.id }} />
                <ArtefactExtras kind="kalora_event" id={editing.occurrence.event.id} label={editing.occurrence.event.title} />
              </>
            )
          }
        />
      )}
      {choice && <ChoiceDialog {...choice} onCancel={() => setChoice(null)} />}
      {exporting && <ExportDialog view={view} cursor={cursor} busy={busy === "export"} onExport={(range) => void runExport(range)} onClose={() => setExporting(false)} />}
      {report && <ImportReport report={report} onClose={() => setReport(null)} />}
    </div>
  );
}

function periodLabel(view: View, days: readonly number[], cursor: number, locale: string): string {
  if (view === "month") return new Intl.DateTimeFormat(locale, { month: "long", year: "numeric" }).format(cursor);
  if (view === "day") return new Intl.DateTimeFormat(locale, { dateStyle: "full" }).format(cursor);
  return new Intl.DateTimeFormat(locale, { day: "numeric", month: "short", year: "numeric" }).formatRange(days[0], days[days.length - 1]);
}

function hitLine(event: Event, locale: string): string {
  const when = new Intl.DateTimeFormat(locale, event.all_day ? { dateStyle: "medium", timeZone: "UTC" } : { dateStyle: "medium", timeStyle: "short" }).format(event.starts_at);
  return event.location ? `${when} · ${event.location}` : when;
}

function ExportDialog({ view, cursor, busy, onExport, onClose }: { view: View; cursor: number; busy: boolean; onExport(range: EventRange | null): void; onClose(): void }) {
  const { t } = useTranslation("kalora");
  const shown = visibleDays(view, cursor);
  const first = view === "month" ? startOfMonth(cursor) : shown[0];
  const last = view === "month" ? addDays(startOfMonth(cursor, 1), -1) : shown[shown.length - 1];
  const [all, setAll] = useState(false);
  const [from, setFrom] = useState(dateField(first));
  const [to, setTo] = useState(dateField(last));
  const start = fromFields(from);
  const lastDay = fromFields(to);
  const valid = all || (start !== null && lastDay !== null && lastDay >= start);
  return (
    <Modal title={t("exportDialog.title")} testId="kalora-export">
      <div className="flex flex-col gap-3 text-sm">
        <label className="flex items-center gap-2">
          <input type="radio" checked={all} onChange={() => setAll(true)} />
          {t("exportDialog.all")}
        </label>
        <label className="flex items-center gap-2">
          <input type="radio" checked={!all} onChange={() => setAll(false)} />
          {t("exportDialog.period")}
        </label>
        {!all && (
          <div className="grid grid-cols-2 gap-2 pl-6">
            <label className="flex flex-col gap-1">
              {t("exportDialog.from")}
              <input type="date" className="rounded-md border border-line bg-panel px-2 py-1" value={from} onChange={(e) => setFrom(e.target.value)} />
            </label>
            <label className="flex flex-col gap-1">
              {t("exportDialog.to")}
              <input type="date" className="rounded-md border border-line bg-panel px-2 py-1" value={to} onChange={(e) => setTo(e.target.value)} />
            </label>
          </div>
        )}
        {!valid && (
          <p role="alert" className="text-danger">
            {t("exportDialog.badRange")}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            {t("dialog.cancel")}
          </Button>
          <Button disabled={!valid || busy} onClick={() => onExport(all || start === null || lastDay === null ? null : { from: start, to: addDays(lastDay, 1) })}>
            {busy ? t("exporting") : t("exportDialog.choose")}
          </Button>
        </div>
      </div>
    </Modal>
  );
}

function ImportReport({ report, onClose }: { report: IcalImportReport; onClose(): void }) {
  const { t } = useTranslation("kalora");
  return (
    <Modal title={t("importReport.title")} wide testId="kalora-import-report">
      <div className="flex flex-col gap-3 text-sm">
        <p data-testid="kalora-import-counts">{t("importReport.counts", { imported: report.count_imported, conflicts: report.count_conflicts, errors: report.count_errors })}</p>
        {report.conflicts.length > 0 && (
          <section>
            <h3 className="font-medium">{t("importReport.conflicts")}</h3>
            <ul className="list-disc pl-5">
              {report.conflicts.map((c) => (
                <li key={c.uid}>{t("importReport.conflict", { incoming: c.incoming_title, existing: c.existing_title })}</li>
              ))}
            </ul>
          </section>
        )}
        {report.errors.length > 0 && (
          <section>
            <h3 className="font-medium">{t("importReport.errors")}</h3>
            <ul className="list-disc pl-5">
              {report.errors.map((e, i) => (
                <li key={`${e.uid ?? ""}-${i}`}>
                  {e.summary ?? e.uid ?? t("importReport.unnamed")} — {e.message}
                </li>
              ))}
            </ul>
          </section>
        )}
        <div className="flex justify-end">
          <Button onClick={onClose}>{t("importReport.close")}</Button>
        </div>
      </div>
    </Modal>
  );
}
