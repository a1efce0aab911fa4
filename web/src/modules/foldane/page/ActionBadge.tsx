// The number of actions linked to an item, shown when there is at least one.
import { useTranslation } from "react-i18next";

export function ActionBadge({ count }: { count: number }) {
  const { t } = useTranslation("foldane");
  if (count <= 0) return null;
  return (
    <span className="shrink-0 rounded-full bg-accent px-1.5 text-xs text-accent-ink" title={t("actionBadge", { count })} data-testid="action-badge">
      {count}
    </span>
  );
}
