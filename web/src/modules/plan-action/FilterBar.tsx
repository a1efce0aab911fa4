// The filter bar of the main list: status and priority chips, the three due presets and the
// reset button.
import { useTranslation } from "react-i18next";
import { Button } from "../../ui/controls";
import { activePreset, isFiltered, PRIORITIES, STATUSES, toggleMember, togglePreset, type DuePreset } from "./actionRules";
import type { ListActionsFilter } from "./api";

function Chip({ on, label, onClick }: { on: boolean; label: string; onClick(): void }) {
  return (
    <button
      type="button"
      aria-pressed={on}
      onClick={onClick}
      className={`rounded-full border px-2.5 py-0.5 text-xs ${on ? "border-accent bg-accent text-accent-ink" : "border-line"}`}
    >
      {label}
    </button>
  );
}

export function FilterBar({ filter, now, onChange }: { filter: ListActionsFilter; now: number; onChange(next: ListActionsFilter): void }) {
  const { t } = useTranslation("plan-action");
  const preset = activePreset(filter, now);
  const presets: DuePreset[] = ["today", "week", "overdue"];
  return (
    <div className="flex flex-wrap items-center gap-1.5" role="group" aria-label={t("filter.label")}>
      {STATUSES.map((status) => (
        <Chip key={status} on={filter.status?.includes(status) ?? false} label={t(`status.${status}`)} onClick={() => onChange(toggleMember(filter, "status", status))} />
      ))}
      <span className="mx-1 h-4 border-l border-line" />
      {PRIORITIES.map((priority) => (
        <Chip key={priority} on={filter.priority?.includes(priority) ?? false} label={t(`priority.${priority}`)} onClick={() => onChange(toggleMember(filter, "priority", priority))} />
      ))}
      <span className="mx-1 h-4 border-l border-line" />
      {presets.map((p) => (
        <Chip key={p} on={preset === p} label={t(`filter.${p}`)} onClick={() => onChange(togglePreset(p, filter, now))} />
      ))}
      {isFiltered(filter) && (
        <Button variant="ghost" onClick={() => onChange({})}>
          {t("filter.reset")}
        </Button>
      )}
    </div>
  );
}
