// "Modifié …" of a workbook card: the time today, "hier", a number of days up to a week,
// else the date.
import type { TFunction } from "i18next";

const dayStart = (ms: number) => {
  const d = new Date(ms);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
};

export function modifiedWhen(updatedAt: number, now: number, t: TFunction, language: string): string {
  const locale = language.startsWith("en") ? "en-US" : "fr-FR";
  const days = Math.round((dayStart(now) - dayStart(updatedAt)) / 86_400_000);
  if (days === 0) return t("list.today", { time: new Date(updatedAt).toLocaleTimeString(locale, { hour: "2-digit", minute: "2-digit" }) });
  if (days === 1) return t("list.yesterday");
  if (days >= 2 && days <= 7) return t("list.daysAgo", { count: days });
  return new Date(updatedAt).toLocaleDateString(locale, { day: "numeric", month: "short", year: "numeric" });
}
