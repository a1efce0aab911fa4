// The filter bar of the main list: status and priority chips, the three due presets, the
// tags (any of them matches) and the reset button.
import { useTranslation } from "react-i18next";
import { Button } from "../../ui/controls";
import { activePreset, isFiltered, PRIORITIES, STATUSES, toggleMember, togglePreset, type DuePreset } from "./actionRules";
import type { ListActionsFilter } from "./api";
import { TagField } from "./TagField";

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

/** The filter with `tags` as chosen; no tag removes the key. */
export function withTags(filter: ListActionsFilter, tags: readonly string[]): ListActionsFilter {
  const { tags: _tags, ...rest } = filter;
  return tags.length === 0 ? rest : { ...rest, tags };
}

export function FilterBar({ filter, now, knownTags, onChange }: { filter: ListActionsFilter; now: number; knownTags: readonly string[]; onChange(next: ListActionsFilter): void }) {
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
      <div className="w-56">
        <TagField label={t("filter.tags")} tags={filter.tags ?? []} known={knownTags} onChange={(tags) => onChange(withTags(filter, tags))} />
      </div>
      {isFiltered(filter) && (
        <Button variant="ghost" onClick={() => onChange({})}>
          {t("filter.reset")}
        </Button>
      )}
    </div>
  );
}
