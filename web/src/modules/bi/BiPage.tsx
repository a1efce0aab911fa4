// The dashboards page: the list, or the open dashboard. A target opens a dashboard by its id,
// "intent:new" starts a blank one and "intent:template:sample" the sample one; leaving the page
// writes what is pending.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useTargets } from "../../app/targets";
import { createBlankDashboard, createSampleDashboard } from "./actions";
import { DashboardList } from "./components/DashboardList";
import { DashboardView } from "./components/DashboardView";
import { leavePage, loadDashboards, openDashboard, useBi } from "./store";

export const SAMPLE_TEMPLATE = "sample";

/** What a target asks of the page. */
export function readTarget(target: string): { kind: "new" } | { kind: "sample" } | { kind: "open"; id: string } | null {
  if (target === "intent:new") return { kind: "new" };
  if (target === `intent:template:${SAMPLE_TEMPLATE}` || target === "intent:templates") return { kind: "sample" };
  if (target.startsWith("intent:")) return null;
  return target === "" ? null : { kind: "open", id: target };
}

export default function BiPage() {
  const { t } = useTranslation("bi");
  const open = useBi((s) => s.open);

  useEffect(() => {
    void loadDashboards();
    return () => void leavePage();
  }, []);
  useTargets("bi", (target) => {
    const asked = readTarget(target);
    if (asked?.kind === "new") void createBlankDashboard(t);
    else if (asked?.kind === "sample") void createSampleDashboard(t);
    else if (asked?.kind === "open") void openDashboard(asked.id).then((found) => found || toast.error(t("list.notFound")));
  });

  return (
    <div className="h-full" data-testid="module-bi">
      {open ? <DashboardView open={open} /> : <DashboardList />}
    </div>
  );
}
