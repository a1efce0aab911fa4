// The four ways the calendar shows the occurrences of its window: a month of whole weeks, a
// week or a day as a time grid with an all-day row, and the agenda list. A press on free
// space proposes a new event there; occurrences are opened by a click and moved or resized
// by a drag (dragging.ts).
import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { paletteShade } from "../../ui/palette";
import { usePrefs } from "../../prefs/theme";
import type { Event, EventOccurrence } from "./api";
import { addDays, atMinute, HOUR, minuteOfDay, partOnDay, sameDay, snapMinutes, startOfMonth } from "./calendarDates";
import type { DragMode, DragPreview } from "./dragging";

export interface ViewProps {
  readonly days: readonly number[];
  readonly cursor: number;
  readonly now: number;
  readonly occurrences: readonly EventOccurrence[];
  readonly preview: DragPreview | null;
  /** A free place was pressed: the day, and the minute (null for the all-day row). */
  onSlot(day: number, minute: number | null): void;
  onGrab(event: React.PointerEvent, occurrence: EventOccurrence, mode: DragMode): void;
  onOpen(occurrence: EventOccurrence): void;
  /** Shows one day by itself (a month cell with more occurrences than it can hold). */
  onShowDay(day: number): void;
}

const HOUR_PX = 48;
/** A day pressed in the month starts its new event at 9:00. */
const NEW_EVENT_MINUTE = 9 * 60;
const MONTH_CHIPS = 4;

/** The colour an event is drawn in: its free colour, else its palette colour, else the accent. */
export function useEventColor(): (event: Event) => string {
  const theme = usePrefs((s) => s.theme);
  return (event) => event.color_hex ?? (event.color_id !== null ? paletteShade(event.color_id, theme) : null) ?? "var(--color-accent)";
}

/** The occurrence as the drag shows it. */
function shown(occurrence: EventOccurrence, preview: DragPreview | null): EventOccurrence {
  return preview?.occurrenceId === occurrence.occurrence_id ? { ...occurrence, occurrence_starts_at: preview.start, occurrence_ends_at: preview.end } : occurrence;
}

/** The local days an all-day occurrence covers: it is stored from UTC midnight to UTC midnight. */
export function allDayCovers(occurrence: EventOccurrence, day: number): boolean {
  const date = new Date(day);
  const utcDay = Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
  const { occurrence_starts_at: start, occurrence_ends_at: end } = occurrence;
  return end > start ? utcDay + 86_400_000 > start && utcDay < end : utcDay <= start && start < utcDay + 86_400_000;
}

function onDay(occurrence: EventOccurrence, day: number): boolean {
  return occurrence.event.all_day ? allDayCovers(occurrence, day) : partOnDay(occurrence.occurrence_starts_at, occurrence.occurrence_ends_at, day) !== null;
}

function useFormats() {
  const { i18n } = useTranslation();
  const locale = i18n.resolvedLanguage ?? "fr";
  return {
    time: new Intl.DateTimeFormat(locale, { hour: "2-digit", minute: "2-digit" }),
    weekday: new Intl.DateTimeFormat(locale, { weekday: "short" }),
    dayHead: new Intl.DateTimeFormat(locale, { weekday: "short", day: "numeric" }),
    long: new Intl.DateTimeFormat(locale, { weekday: "long", day: "numeric", month: "long" }),
  };
}

function Chip({ occurrence, color, label, onGrab, onOpen }: { occurrence: EventOccurrence; color: string; label: string; onGrab: ViewProps["onGrab"]; onOpen: ViewProps["onOpen"] }) {
  return (
    <div
      role="button"
      tabIndex={0}
      data-testid="kalora-occurrence"
      data-occurrence={occurrence.occurrence_id}
      aria-label={label}
      title={label}
      className="cursor-grab truncate rounded px-1 text-xs text-ink select-none"
      style={{ borderLeft: `3px solid ${color}`, background: `color-mix(in srgb, ${color} 18%, transparent)` }}
      onPointerDown={(event) => onGrab(event, occurrence, "move")}
      onKeyDown={(event) => event.key === "Enter" && onOpen(occurrence)}
    >
      {label}
    </div>
  );
}

export function MonthView({ days, cursor, now, occurrences, preview, onSlot, onGrab, onOpen, onShowDay }: ViewProps) {
  const format = useFormats();
  const color = useEventColor();
  const { t } = useTranslation("kalora");
  const month = new Date(startOfMonth(cursor)).getMonth();
  const all = occurrences.map((o) => shown(o, preview));
  return (
    <div className="flex h-full flex-col" data-testid="kalora-month">
      <div className="grid grid-cols-7 border-b border-line text-xs text-muted">
        {days.slice(0, 7).map((day) => (
          <div key={day} className="px-2 py-1">
            {format.weekday.format(day)}
          </div>
        ))}
      </div>
      <div className="grid flex-1 grid-cols-7" style={{ gridAutoRows: "minmax(6rem, 1fr)" }}>
        {days.map((day) => {
          const here = all.filter((o) => onDay(o, day));
          const today = sameDay(day, now);
          return (
            <div
              key={day}
              data-day={day}
              data-testid="kalora-day"
              data-today={today || undefined}
              aria-label={format.long.format(day)}
              className={`flex min-w-0 flex-col gap-0.5 border-r border-b border-line p-1 ${new Date(day).getMonth() === month ? "" : "bg-page text-muted"}`}
              onPointerDown={(event) => {
                if (event.target === event.currentTarget && event.button === 0) onSlot(day, NEW_EVENT_MINUTE);
              }}
              onKeyDown={(event) => {
                if (event.key === "Enter" && event.target === event.currentTarget) onSlot(day, NEW_EVENT_MINUTE);
              }}
            >
              <span className={`self-start rounded-full px-1.5 text-xs ${today ? "bg-accent font-semibold text-accent-ink" : ""}`}>{new Date(day).getDate()}</span>
              {here.slice(0, MONTH_CHIPS).map((o) => (
                <Chip key={o.occurrence_id} occurrence={o} color={color(o.event)} label={o.event.all_day ? o.event.title : `${format.time.format(o.occurrence_starts_at)} ${o.event.title}`} onGrab={onGrab} onOpen={onOpen} />
              ))}
              {here.length > MONTH_CHIPS && (
                <button type="button" className="self-start text-xs text-muted hover:underline" onClick={() => onShowDay(day)}>
                  {t("more", { count: here.length - MONTH_CHIPS })}
                </button>
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
}

interface Placed {
  readonly occurrence: EventOccurrence;
  readonly start: number;
  readonly end: number;
  lane: number;
  lanes: number;
}

/** Side-by-side lanes for the parts of one day that overlap. */
export function layoutDay(parts: readonly { occurrence: EventOccurrence; start: number; end: number }[]): Placed[] {
  const sorted: Placed[] = [...parts].sort((a, b) => a.start - b.start || b.end - a.end).map((p) => ({ ...p, lane: 0, lanes: 1 }));
  let cluster: Placed[] = [];
  let clusterEnd = -Infinity;
  const close = () => cluster.forEach((p) => (p.lanes = Math.max(...cluster.map((q) => q.lane)) + 1));
  for (const part of sorted) {
    const visibleEnd = Math.max(part.end, part.start + 15 * 60_000);
    if (part.start >= clusterEnd) {
      close();
      cluster = [];
      clusterEnd = -Infinity;
    }
    const taken = new Set(cluster.filter((p) => Math.max(p.end, p.start + 15 * 60_000) > part.start).map((p) => p.lane));
    let lane = 0;
    while (taken.has(lane)) lane++;
    part.lane = lane;
    cluster.push(part);
    clusterEnd = Math.max(clusterEnd, visibleEnd);
  }
  close();
  return sorted;
}

export function TimeGridView({ days, now, occurrences, preview, onSlot, onGrab, onOpen }: ViewProps) {
  const format = useFormats();
  const color = useEventColor();
  const { t } = useTranslation("kalora");
  const scroller = useRef<HTMLDivElement>(null);
  const all = occurrences.map((o) => shown(o, preview));
  const allDay = all.filter((o) => o.event.all_day);
  const timed = all.filter((o) => !o.event.all_day);

  useEffect(() => {
    if (scroller.current) scroller.current.scrollTop = 7 * HOUR_PX;
  }, []);

  const columns = `3.5rem repeat(${days.length}, minmax(0, 1fr))`;
  return (
    <div className="flex h-full flex-col" data-testid={days.length === 1 ? "kalora-day-view" : "kalora-week"}>
      <div className="grid border-b border-line" style={{ gridTemplateColumns: columns }}>
        <div />
        {days.map((day) => (
          <div key={day} className={`px-2 py-1 text-sm ${sameDay(day, now) ? "font-semibold text-accent" : ""}`} data-today={sameDay(day, now) || undefined}>
            {format.dayHead.format(day)}
          </div>
        ))}
        <div className="px-1 text-xs text-muted">{t("allDay")}</div>
        {days.map((day) => (
          <div
            key={day}
            data-day={day}
            data-testid="kalora-all-day"
            className="flex min-h-6 flex-col gap-0.5 border-l border-line p-0.5"
            onPointerDown={(event) => {
              if (event.target === event.currentTarget && event.button === 0) onSlot(day, null);
            }}
          >
            {allDay
              .filter((o) => allDayCovers(o, day))
              .map((o) => (
                <Chip key={o.occurrence_id} occurrence={o} color={color(o.event)} label={o.event.title} onGrab={onGrab} onOpen={onOpen} />
              ))}
          </div>
        ))}
      </div>
      <div ref={scroller} className="flex-1 overflow-y-auto">
        <div className="relative grid" style={{ gridTemplateColumns: columns, height: 24 * HOUR_PX }}>
          {/* Hour lines as elements under the columns: a repeating gradient over the columns'
              full height took WebKit's painter several times longer than the rest of the page. */}
          <div aria-hidden className="pointer-events-none absolute inset-0" style={{ gridColumn: "2 / -1" }}>
            {Array.from({ length: 23 }, (_, index) => (
              <div key={index} className="absolute right-0 left-0 border-t border-line" style={{ top: (index + 1) * HOUR_PX }} />
            ))}
          </div>
          <div className="relative">
            {Array.from({ length: 24 }, (_, hour) => (
              <span key={hour} className="absolute right-1 text-xs text-muted" style={{ top: hour * HOUR_PX - 6 }}>
                {hour === 0 ? "" : format.time.format(atMinute(days[0], hour * 60))}
              </span>
            ))}
          </div>
          {days.map((day) => {
            const parts = timed.flatMap((occurrence) => {
              const part = partOnDay(occurrence.occurrence_starts_at, occurrence.occurrence_ends_at, day);
              return part ? [{ occurrence, ...part }] : [];
            });
            return (
              <div
                key={day}
                data-day={day}
                data-grid=""
                data-testid="kalora-column"
                className="relative border-l border-line"
                onPointerDown={(event) => {
                  if (event.target !== event.currentTarget || event.button !== 0) return;
                  const rect = event.currentTarget.getBoundingClientRect();
                  onSlot(day, Math.min(1425, snapMinutes(Math.floor((((event.clientY - rect.top) / rect.height) * 1440) / 15) * 15)));
                }}
              >
                {sameDay(day, now) && <div aria-hidden className="pointer-events-none absolute right-0 left-0 z-10 border-t-2 border-danger" style={{ top: (minuteOfDay(now) / 60) * HOUR_PX }} />}
                {layoutDay(parts).map((p) => {
                  const top = ((p.start - day) / HOUR) * HOUR_PX;
                  const height = Math.max(((p.end - p.start) / HOUR) * HOUR_PX, HOUR_PX / 4);
                  const c = color(p.occurrence.event);
                  const label = `${format.time.format(p.occurrence.occurrence_starts_at)} – ${format.time.format(p.occurrence.occurrence_ends_at)} ${p.occurrence.event.title}`;
                  return (
                    <div
                      key={p.occurrence.occurrence_id}
                      role="button"
                      tabIndex={0}
                      data-testid="kalora-occurrence"
                      data-occurrence={p.occurrence.occurrence_id}
                      aria-label={label}
                      title={label}
                      className="absolute cursor-grab overflow-hidden rounded px-1 text-xs text-ink select-none"
                      style={{
                        top: Math.max(0, top),
                        height,
                        left: `${(p.lane / p.lanes) * 100}%`,
                        width: `calc(${100 / p.lanes}% - 2px)`,
                        borderLeft: `3px solid ${c}`,
                        background: `color-mix(in srgb, ${c} 22%, var(--color-panel))`,
                      }}
                      onPointerDown={(event) => onGrab(event, p.occurrence, "move")}
                      onKeyDown={(event) => event.key === "Enter" && onOpen(p.occurrence)}
                    >
                      <div className="font-medium">{p.occurrence.event.title}</div>
                      <div className="text-muted">
                        {format.time.format(p.occurrence.occurrence_starts_at)} – {format.time.format(p.occurrence.occurrence_ends_at)}
                      </div>
                      {p.end === p.occurrence.occurrence_ends_at && (
                        <div
                          data-testid="kalora-resize"
                          aria-hidden
                          className="absolute right-0 bottom-0 left-0 h-1.5 cursor-ns-resize"
                          onPointerDown={(event) => onGrab(event, p.occurrence, "resize")}
                        />
                      )}
                    </div>
                  );
                })}
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}

export function AgendaView({ days, now, occurrences, onOpen }: ViewProps) {
  const format = useFormats();
  const color = useEventColor();
  const { t } = useTranslation("kalora");
  const groups = days.map((day) => ({ day, items: occurrences.filter((o) => onDay(o, day)) })).filter((g) => g.items.length > 0);
  if (groups.length === 0) return <p className="p-6 text-muted">{t("agendaEmpty")}</p>;
  return (
    <div className="h-full overflow-y-auto p-4" data-testid="kalora-agenda">
      {groups.map(({ day, items }) => (
        <section key={day} className="mb-4">
          <h3 className={`mb-1 text-sm font-semibold ${sameDay(day, now) ? "text-accent" : ""}`}>{format.long.format(day)}</h3>
          <ul className="flex flex-col gap-1">
            {items.map((o) => (
              <li key={o.occurrence_id}>
                <button
                  type="button"
                  data-testid="kalora-occurrence"
                  data-occurrence={o.occurrence_id}
                  className="flex w-full items-baseline gap-3 rounded px-2 py-1 text-left text-sm hover:bg-page"
                  onClick={() => onOpen(o)}
                >
                  <span className="h-2.5 w-2.5 shrink-0 rounded-full" style={{ background: color(o.event) }} />
                  <span className="w-28 shrink-0 text-muted">
                    {o.event.all_day ? t("allDay") : `${format.time.format(Math.max(o.occurrence_starts_at, day))} – ${format.time.format(Math.min(o.occurrence_ends_at, addDays(day, 1)))}`}
                  </span>
                  <span className="font-medium">{o.event.title}</span>
                  {o.event.location && <span className="text-muted">{o.event.location}</span>}
                </button>
              </li>
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}
