// The page's user actions that need its texts: a new blank dashboard, and the sample data set
// with its ready dashboard. The palette, the list's buttons and start intents all call these.
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { runCommand } from "../../ui/runCommand";
import * as api from "./api";
import { emptyDefinition } from "./model/definition";
import { sampleDefinition } from "./model/sample";
import { createDashboard, useBi } from "./store";

/** A name not yet used in the list: "Tableau de bord", then "Tableau de bord 2"… */
export function freshName(base: string, taken: readonly string[]): string {
  const used = new Set(taken.map((name) => name.toLowerCase()));
  if (!used.has(base.toLowerCase())) return base;
  for (let n = 2; ; n++) if (!used.has(`${base} ${n}`.toLowerCase())) return `${base} ${n}`;
}

const names = () => (useBi.getState().dashboards ?? []).map((d) => d.name);

export function createBlankDashboard(t: TFunction<"bi">): Promise<boolean> {
  return createDashboard(freshName(t("list.untitled"), names()), emptyDefinition());
}

/** Writes the sample files, then opens a new dashboard over them. */
export async function createSampleDashboard(t: TFunction<"bi">): Promise<boolean> {
  useBi.setState({ busy: true });
  const sample = await runCommand(api.createSample);
  useBi.setState({ busy: false });
  if (!sample.ok) return false;
  const definition = sampleDefinition(sample.value, {
    revenue: t("sample.revenue"),
    receipts: t("sample.receipts"),
    byCategory: t("sample.byCategory"),
    byMonth: t("sample.byMonth"),
    byChannel: t("sample.byChannel"),
    topProducts: t("sample.topProducts"),
  });
  const created = await createDashboard(freshName(t("sample.name"), names()), definition);
  if (created) toast.success(t("sample.created", { count: sample.value.sales_rows, rows: new Intl.NumberFormat(t("locale")).format(sample.value.sales_rows) }));
  return created;
}
