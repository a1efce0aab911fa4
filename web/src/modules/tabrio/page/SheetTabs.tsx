// The sheet tabs under the grid: choose a sheet, rename it with a double click, add one.
import { Plus } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Sheet } from "../api";

export interface SheetTabsProps {
  readonly sheets: readonly Sheet[];
  readonly activeId: string;
  onSelect(id: string): void;
  onRename(id: string, name: string): void;
  onAdd(): void;
}

export function SheetTabs({ sheets, activeId, onSelect, onRename, onAdd }: SheetTabsProps) {
  const { t } = useTranslation("tabrio");
  const [renaming, setRenaming] = useState<{ id: string; name: string } | null>(null);
  return (
    <div role="tablist" aria-label={t("sheets.tabs")} className="flex items-center gap-1 border-t border-line bg-page px-2 py-1">
      {sheets.map((s) =>
        renaming?.id === s.id ? (
          <input
            key={s.id}
            aria-label={t("sheets.rename")}
            autoFocus
            className="rounded border border-accent bg-panel px-2 py-0.5 text-sm"
            value={renaming.name}
            onChange={(e) => setRenaming({ id: s.id, name: e.target.value })}
            onBlur={() => setRenaming(null)}
            onKeyDown={(e) => {
              if (e.key === "Escape") setRenaming(null);
              if (e.key === "Enter") {
                const name = renaming.name.trim();
                if (name !== "" && name !== s.name) onRename(s.id, name);
                setRenaming(null);
              }
            }}
          />
        ) : (
          <button
            key={s.id}
            role="tab"
            aria-selected={s.id === activeId}
            className={`rounded px-3 py-0.5 text-sm ${s.id === activeId ? "bg-panel font-semibold text-ink shadow-sm" : "text-muted hover:text-ink"}`}
            onClick={() => onSelect(s.id)}
            onDoubleClick={() => setRenaming({ id: s.id, name: s.name })}
          >
            {s.name}
          </button>
        ),
      )}
      <button aria-label={t("sheets.add")} title={t("sheets.add")} className="rounded p-1 text-muted hover:text-ink" onClick={onAdd}>
        <Plus size={16} />
      </button>
    </div>
  );
}
