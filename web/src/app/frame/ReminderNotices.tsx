// The reminder notices of the frame: a strip between the top bar and the page, so that a
// notice never lies over a control of the page. Each counts down and leaves when its
// occurrence starts, or when the user dismisses it.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { openingOf } from "../moduleContract";
import { reminderKey, timeLeft, useReminders, type ReminderFired } from "../reminders";
import { useRoutes } from "../routes";

/** How often the countdown is redrawn; the words change once a minute at most. */
const TICK_MS = 1000;

/** Opens the reminded event on its page, or the calendar when no module opens events. */
function openReminded(fired: ReminderFired): void {
  // The occurrence reminded, not the series' next one.
  const opening = openingOf("kalora_event", reminderKey(fired));
  if (opening) useRoutes.getState().navigateDeep(opening.route, opening.target);
  else useRoutes.getState().navigate("kalora");
}

export function ReminderNotices() {
  const { t } = useTranslation("shell");
  const shown = useReminders((s) => s.shown);
  const [now, setNow] = useState(() => Date.now());
  const any = shown.length > 0;
  // The frame goes when the session ends: the next account must not see this one's events.
  useEffect(() => () => useReminders.setState({ shown: [] }), []);

  useEffect(() => {
    if (!any) return;
    const tick = () => {
      const at = Date.now();
      setNow(at);
      useReminders.getState().expire(at);
    };
    tick();
    const timer = window.setInterval(tick, TICK_MS);
    return () => window.clearInterval(timer);
  }, [any]);

  if (!any) return null;
  return (
    <section aria-label={t("reminder.region")} className="flex flex-col gap-1 border-b border-line bg-warn-bg px-3 py-1.5" data-testid="reminder-notices">
      {shown.map((fired) => {
        const left = timeLeft(fired.occurrence_starts_at, now);
        return (
          <div key={reminderKey(fired)} role="status" className="flex items-center gap-3 text-sm" data-testid="reminder-notice">
            <span className="font-medium">{fired.title}</span>
            <span className="text-muted" data-testid="reminder-left">
              {left.unit === "now" ? t("reminder.now") : t(`reminder.${left.unit}`, { count: left.count })}
            </span>
            <span className="flex-1" />
            <button type="button" className="rounded px-2 py-0.5 underline hover:bg-page" onClick={() => openReminded(fired)}>
              {t("reminder.open")}
            </button>
            <button type="button" aria-label={t("reminder.dismiss")} className="rounded px-2 py-0.5 hover:bg-page" onClick={() => useReminders.getState().dismiss(fired)}>
              ×
            </button>
          </div>
        );
      })}
    </section>
  );
}
