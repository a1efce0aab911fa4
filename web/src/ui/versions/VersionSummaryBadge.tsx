// The line a list card shows about its owner's versions: the newest milestone and the counts
// of milestones and variants; nothing when there are neither.
import { useTranslation } from "react-i18next";
import { type SummaryLoader, useVersionSummary } from "./summaries";

export function VersionSummaryBadge({ kind, id, loader }: { kind: string; id: string; loader: SummaryLoader }) {
  const { t } = useTranslation("common");
  const summary = useVersionSummary(kind, id, loader);
  if (!summary || (summary.milestones === 0 && summary.variants === 0)) return null;
  const parts: string[] = [];
  if (summary.lastMilestone) parts.push(summary.lastMilestone);
  if (summary.milestones > 0) parts.push(t("versions.milestones", { count: summary.milestones }));
  if (summary.variants > 0) parts.push(t("versions.variantsCount", { count: summary.variants }));
  return (
    <span className="text-xs text-muted" data-testid="version-summary">
      {parts.join(" · ")}
    </span>
  );
}
