// The sheet tabs under the grid: choose a sheet, rename it with a double click, add one,
// move the active one left or right, delete it (never the last).
import { Plus, Trash2 } from "lucide-react";
import { ConfirmDialog } from "./SheetDialogs";
import { memo, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Sheet } from "../api";

export interface SheetTabsProps {
  readonly sheets: readonly Sheet[];
  readonly activeId: string;
  onSelect(id: string): void;
  onRename(id: string, name: string): void;
  onAdd(): void;
  onDelete(id: string): void;
  onMove(id: string, by: number): void;
}

// Drawn again only when the sheets or the active one change.
export const SheetTabs = memo(function SheetTabs({ sheets, activeId, onSelect, onRename, onAdd, onDelete, onMove }: SheetTabsProps) {
  const { t } = useTranslation("tabrio");
  const [renaming, setRenaming] = useState<{ id: string; name: string } | null>(null);
  const [confirming, setConfirming] = useState<Sheet | null>(null);
  const active = sheets.find((s) => s.id === activeId);
  const at = sheets.findIndex((s) => s.id === activeId);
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
      {active && sheets.length > 1 && (
        <span className="ml-auto flex items-center gap-1 text-sm">
          <button aria-label={t("sheets.moveLeft")} title={t("sheets.moveLeft")} disabled={at === 0} className="rounded px-1 text-muted hover:text-ink disabled:opacity-40" onClick={() => onMove(active.id, -1)}>
            ◀
          </button>
          <button aria-label={t("sheets.moveRight")} title={t("sheets.moveRight")} disabled={at === sheets.length - 1} className="rounded px-1 text-muted hover:text-ink disabled:opacity-40" onClick={() => onMove(active.id, 1)}>
            ▶
          </button>
          <button aria-label={t("sheets.delete")} title={t("sheets.delete")} className="rounded p-1 text-muted hover:text-danger" onClick={() => setConfirming(active)}>
            <Trash2 size={14} />
          </button>
        </span>
      )}
      {confirming && (
        <ConfirmDialog
          title={t("sheets.deleteTitle")}
          text={t("sheets.deleteText", { name: confirming.name })}
          confirm={t("sheets.delete")}
          onAnswer={(yes) => {
            setConfirming(null);
            if (yes) onDelete(confirming.id);
          }}
        />
      )}
    </div>
  );
});
