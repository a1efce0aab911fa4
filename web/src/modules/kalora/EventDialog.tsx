// The event dialog: every field of an event, the recurrence as a user thinks of it (written
// as the rule the back end reads) and, for a series, its excluded occurrences.
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button, CheckField, TextArea, TextField } from "../../ui/controls";
import type { EventColor } from "./api";
import { readForm, withFrequency, type EventForm, type EventValues, type FormProblem } from "./eventForm";
import { WEEKDAY_CODES, type Frequency, type RecurrenceChoice } from "./recurrence";
import { usePrefs } from "../../prefs/theme";

export function Modal({ title, children, wide = false, testId }: { title: string; children: ReactNode; wide?: boolean; testId?: string }) {
  return (
    <div className="fixed inset-0 z-40 flex items-start justify-center overflow-y-auto bg-black/30 pt-12 pb-12">
      <div role="dialog" aria-modal="true" aria-label={title} data-testid={testId} className={`${wide ? "w-[36rem]" : "w-[26rem]"} rounded-lg bg-panel p-5 text-ink shadow-lg`}>
        <h2 className="mb-3 text-lg font-semibold">{title}</h2>
        {children}
      </div>
    </div>
  );
}

const FREQUENCIES: readonly Frequency[] = ["none", "daily", "weekly", "monthly", "yearly"];

interface Props {
  readonly initial: EventForm;
  readonly existing: boolean;
  readonly recurring: boolean;
  readonly colors: readonly EventColor[];
  readonly busy: boolean;
  /** `seriesChanged`: the recurrence or the exclusions were changed. */
  onSave(values: EventValues, seriesChanged: boolean): void;
  onDelete(): void;
  onClose(): void;
  /** What the dialog of a stored event offers beside its own buttons (links to other modules). */
  readonly links?: ReactNode;
}

export function EventDialog({ initial, existing, recurring, colors, busy, onSave, onDelete, onClose, links }: Props) {
  const { t, i18n } = useTranslation("kalora");
  const [form, setForm] = useState(initial);
  const [problem, setProblem] = useState<FormProblem | null>(null);
  const theme = usePrefs((s) => s.theme);
  const set = (change: Partial<EventForm>) => setForm((f) => ({ ...f, ...change }));
  const setRule = (change: Partial<RecurrenceChoice>) => setForm((f) => (f.recurrence ? { ...f, recurrence: { ...f.recurrence, ...change } } : f));
  const rule = form.recurrence;
  const locale = i18n.resolvedLanguage ?? "fr";
  const weekdayName = new Intl.DateTimeFormat(locale, { weekday: "short" });
  // 2024-01-01 was a Monday.
  const weekdayLabel = (day: number) => weekdayName.format(new Date(2024, 0, 1 + day));
  const exclusionFormat = new Intl.DateTimeFormat(locale, form.allDay ? { dateStyle: "full", timeZone: "UTC" } : { dateStyle: "full", timeStyle: "short" });
  const startDay = new Date(`${form.startDate}T00:00`);

  const submit = () => {
    const read = readForm(form);
    if ("problem" in read) {
      setProblem(read.problem);
      return;
    }
    setProblem(null);
    // A changed rule or exclusion list is a change of the series itself: no "this occurrence only".
    const series = (f: EventForm) => JSON.stringify([f.recurrence, f.keptRule, f.exclusions]);
    onSave(read.values, series(form) !== series(initial));
  };

  return (
    <Modal title={existing ? t("dialog.editTitle") : t("dialog.newTitle")} wide testId="kalora-event-dialog">
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
        onKeyDown={(event) => event.key === "Escape" && onClose()}
      >
        <TextField label={t("dialog.title")} value={form.title} autoFocus onChange={(e) => set({ title: e.target.value })} />
        <TextField label={t("dialog.location")} value={form.location} onChange={(e) => set({ location: e.target.value })} />
        <TextArea label={t("dialog.description")} rows={2} value={form.description} onChange={(e) => set({ description: e.target.value })} />
        <CheckField checked={form.allDay} onChange={(allDay) => set({ allDay })}>
          {t("dialog.allDay")}
        </CheckField>
        <div className="grid grid-cols-2 gap-2">
          <TextField label={t("dialog.startDate")} type="date" value={form.startDate} onChange={(e) => set({ startDate: e.target.value })} />
          {!form.allDay && <TextField label={t("dialog.startTime")} type="time" value={form.startTime} onChange={(e) => set({ startTime: e.target.value })} />}
          <TextField label={t("dialog.endDate")} type="date" value={form.endDate} onChange={(e) => set({ endDate: e.target.value })} />
          {!form.allDay && <TextField label={t("dialog.endTime")} type="time" value={form.endTime} onChange={(e) => set({ endTime: e.target.value })} />}
        </div>
        {!form.allDay && <p className="text-xs text-muted">{t("dialog.timeZone", { zone: Intl.DateTimeFormat().resolvedOptions().timeZone })}</p>}
        <fieldset className="flex flex-col gap-1">
          <legend className="text-sm font-medium">{t("dialog.color")}</legend>
          <div className="flex flex-wrap gap-1.5" role="radiogroup" aria-label={t("dialog.color")}>
            <Swatch label={t("colors.default")} color="var(--color-accent)" checked={form.colorId === null} onPick={() => set({ colorId: null })} />
            {colors.map((c) => (
              <Swatch key={c.id} label={t(`colors.${c.name}`, { defaultValue: c.name })} color={theme === "light" ? c.hex_clair : theme === "dark" ? c.hex_sombre : c.hex_nuit} checked={form.colorId === c.id} onPick={() => set({ colorId: c.id })} />
            ))}
          </div>
        </fieldset>
        <TextField label={t("dialog.reminder")} type="number" min={0} inputMode="numeric" placeholder={t("dialog.noReminder")} value={form.reminder} onChange={(e) => set({ reminder: e.target.value })} />

        <fieldset className="flex flex-col gap-2 rounded-md border border-line p-3">
          <legend className="px-1 text-sm font-medium">{t("rule.legend")}</legend>
          {rule === null ? (
            <div className="flex items-center gap-2 text-sm">
              <span className="flex-1 break-all">{t("rule.custom", { rule: form.keptRule })}</span>
              <Button variant="secondary" onClick={() => setForm((f) => withFrequency(f, "weekly"))}>
                {t("rule.replace")}
              </Button>
            </div>
          ) : (
            <>
              <label className="flex items-center gap-2 text-sm">
                <span className="w-28">{t("rule.repeat")}</span>
                <select aria-label={t("rule.repeat")} className="flex-1 rounded-md border border-line bg-panel px-2 py-1.5" value={rule.frequency} onChange={(e) => setForm((f) => withFrequency(f, e.target.value as Frequency))}>
                  {FREQUENCIES.map((f) => (
                    <option key={f} value={f}>
                      {t(`rule.frequency.${f}`)}
                    </option>
                  ))}
                </select>
              </label>
              {rule.frequency !== "none" && (
                <>
                  <label className="flex items-center gap-2 text-sm">
                    <span className="w-28">{t("rule.every")}</span>
                    <input
                      type="number"
                      min={1}
                      className="w-20 rounded-md border border-line bg-panel px-2 py-1.5"
                      value={rule.interval}
                      onChange={(e) => setRule({ interval: Number(e.target.value) })}
                      aria-label={t("rule.every")}
                    />
                    <span>{t(`rule.unit.${rule.frequency}`, { count: rule.interval })}</span>
                  </label>
                  {rule.frequency === "weekly" && (
                    <div className="flex flex-wrap gap-1" role="group" aria-label={t("rule.weekdays")}>
                      {WEEKDAY_CODES.map((code, day) => {
                        const on = rule.weekdays.includes(day);
                        return (
                          <button
                            key={code}
                            type="button"
                            aria-pressed={on}
                            aria-label={new Intl.DateTimeFormat(locale, { weekday: "long" }).format(new Date(2024, 0, 1 + day))}
                            className={`rounded-md border px-2 py-1 text-sm ${on ? "border-accent bg-accent text-accent-ink" : "border-line bg-panel"}`}
                            onClick={() => setRule({ weekdays: on ? rule.weekdays.filter((d) => d !== day) : [...rule.weekdays, day].sort() })}
                          >
                            {weekdayLabel(day)}
                          </button>
                        );
                      })}
                    </div>
                  )}
                  {rule.frequency === "monthly" && !Number.isNaN(startDay.getTime()) && (
                    <div className="flex flex-col gap-1 text-sm" role="radiogroup" aria-label={t("rule.monthly")}>
                      <label className="flex items-center gap-2">
                        <input type="radio" checked={rule.monthly === "date"} onChange={() => setRule({ monthly: "date" })} />
                        {t("rule.byDate", { day: startDay.getDate() })}
                      </label>
                      <label className="flex items-center gap-2">
                        <input type="radio" checked={rule.monthly === "weekday"} onChange={() => setRule({ monthly: "weekday" })} />
                        {t("rule.byWeekday", {
                          nth: t(`rule.nth.${Math.ceil(startDay.getDate() / 7) === 5 ? "last" : Math.ceil(startDay.getDate() / 7)}`),
                          weekday: new Intl.DateTimeFormat(locale, { weekday: "long" }).format(startDay),
                        })}
                      </label>
                    </div>
                  )}
                  <label className="flex items-center gap-2 text-sm">
                    <span className="w-28">{t("rule.ends")}</span>
                    <select className="rounded-md border border-line bg-panel px-2 py-1.5" value={rule.end} onChange={(e) => setRule({ end: e.target.value as RecurrenceChoice["end"] })} aria-label={t("rule.ends")}>
                      <option value="never">{t("rule.end.never")}</option>
                      <option value="until">{t("rule.end.until")}</option>
                      <option value="count">{t("rule.end.count")}</option>
                    </select>
                    {rule.end === "until" && <input type="date" aria-label={t("rule.untilDate")} className="rounded-md border border-line bg-panel px-2 py-1.5" value={rule.until} onChange={(e) => setRule({ until: e.target.value })} />}
                    {rule.end === "count" && (
                      <input type="number" min={1} aria-label={t("rule.count")} className="w-20 rounded-md border border-line bg-panel px-2 py-1.5" value={rule.count} onChange={(e) => setRule({ count: Number(e.target.value) })} />
                    )}
                  </label>
                </>
              )}
            </>
          )}
          {recurring && form.exclusions.length > 0 && (
            <div className="flex flex-col gap-1">
              <p className="text-sm font-medium">{t("rule.exclusions")}</p>
              <ul className="flex flex-col gap-1 text-sm" data-testid="kalora-exclusions">
                {form.exclusions.map((at) => (
                  <li key={at} className="flex items-center justify-between gap-2">
                    <span>{exclusionFormat.format(at)}</span>
                    <Button variant="ghost" aria-label={t("rule.restore", { date: exclusionFormat.format(at) })} onClick={() => set({ exclusions: form.exclusions.filter((x) => x !== at) })}>
                      {t("rule.restoreShort")}
                    </Button>
                  </li>
                ))}
              </ul>
            </div>
          )}
        </fieldset>

        {problem && (
          <p role="alert" className="text-sm text-danger">
            {t(`problems.${problem}`)}
          </p>
        )}
        <div className="flex items-center gap-2 pt-1">
          {existing && (
            <Button variant="danger" disabled={busy} onClick={onDelete}>
              {t("dialog.delete")}
            </Button>
          )}
          {existing && links}
          <span className="flex-1" />
          <Button variant="secondary" onClick={onClose}>
            {t("dialog.cancel")}
          </Button>
          <Button type="submit" disabled={busy}>
            {existing ? t("dialog.save") : t("dialog.create")}
          </Button>
        </div>
      </form>
    </Modal>
  );
}

function Swatch({ label, color, checked, onPick }: { label: string; color: string; checked: boolean; onPick(): void }) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={checked}
      aria-label={label}
      title={label}
      className={`h-6 w-6 rounded-full border-2 ${checked ? "border-ink" : "border-transparent"}`}
      style={{ background: color }}
      onClick={onPick}
    />
  );
}

/** A question with a few answers (which part of a series, confirming a deletion). */
export function ChoiceDialog({ title, message, choices, onCancel }: { title: string; message: string; choices: readonly { label: string; run(): void; danger?: boolean }[]; onCancel(): void }) {
  const { t } = useTranslation("kalora");
  return (
    <Modal title={title} testId="kalora-choice">
      <p className="mb-4 text-sm">{message}</p>
      <div className="flex flex-col gap-2">
        {choices.map((choice) => (
          <Button key={choice.label} variant={choice.danger ? "danger" : "secondary"} onClick={choice.run}>
            {choice.label}
          </Button>
        ))}
        <Button variant="ghost" onClick={onCancel}>
          {t("dialog.cancel")}
        </Button>
      </div>
    </Modal>
  );
}
