// One action of the tree: selection box, done button, title, priority, due label; its
// children below it, indented, behind a fold button.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Check, ChevronDown, ChevronRight, Plus } from "lucide-react";
import type { TreeNode } from "./actionRules";
import { dueLabel, isOverdue, type DueLabel } from "./actionRules";
import type { Action, ActionSource } from "./api";
import { SourceChip } from "./SourceChip";

export interface RowHandlers {
  readonly now: number;
  readonly selected: ReadonlySet<string>;
  readonly tags: ReadonlyMap<string, readonly string[]>;
  readonly sources: Readonly<Record<string, readonly ActionSource[]>>;
  toggleSelected(id: string): void;
  toggleDone(action: Action): void;
  edit(action: Action): void;
  /** Opens the create dialog with `parent` as the new action's parent. */
  addChild(parent: Action): void;
}

export function useDueText() {
  const { t, i18n } = useTranslation("plan-action");
  return (label: DueLabel) => {
    switch (label.kind) {
      case "none": return t("due.none");
      case "today": return t("due.today");
      case "tomorrow": return t("due.tomorrow");
      case "in": return t("due.in", { count: label.count });
      case "late": return t("due.late", { count: label.count });
      case "date": return new Date(label.date).toLocaleDateString(i18n.language, { day: "numeric", month: "short", year: "numeric" });
    }
  };
}

export function ActionRow({ node, level, handlers }: { node: TreeNode; level: number; handlers: RowHandlers }) {
  const { t } = useTranslation("plan-action");
  const dueText = useDueText();
  const [folded, setFolded] = useState(false);
  const { action } = node;
  const done = action.status === "done";
  const tags = handlers.tags.get(action.id) ?? [];
  return (
    <li>
      <div className="flex items-center gap-2 border-b border-line py-1.5" style={{ paddingLeft: level * 16 }} data-testid="action-row">
        {node.children.length > 0 ? (
          <button type="button" aria-label={folded ? t("row.unfold") : t("row.fold")} onClick={() => setFolded(!folded)}>
            {folded ? <ChevronRight size={14} /> : <ChevronDown size={14} />}
          </button>
        ) : (
          <span className="w-3.5" />
        )}
        <input
          type="checkbox"
          aria-label={t("row.select", { title: action.title })}
          checked={handlers.selected.has(action.id)}
          onChange={() => handlers.toggleSelected(action.id)}
        />
        <button
          type="button"
          aria-label={t(done ? "row.reopen" : "row.complete", { title: action.title })}
          className={`flex h-4 w-4 items-center justify-center rounded-full border ${done ? "bg-accent text-accent-ink" : "border-line"}`}
          onClick={() => handlers.toggleDone(action)}
        >
          {done && <Check size={10} />}
        </button>
        <button type="button" className="flex min-w-0 flex-1 flex-col text-left" onClick={() => handlers.edit(action)}>
          <span className={done ? "text-muted line-through" : ""}>{action.title}</span>
          {action.description && <span className="line-clamp-2 text-xs text-muted">{action.description}</span>}
        </button>
        {tags.slice(0, 3).map((tag) => (
          <span key={tag} className="rounded bg-page px-1.5 text-xs" data-testid="row-tag">
            {tag}
          </span>
        ))}
        {tags.length > 3 && <span className="text-xs text-muted">+{tags.length - 3}</span>}
        <SourceChip sources={handlers.sources[action.id] ?? []} />
        <span className="rounded bg-page px-1.5 text-xs">{t(`priority.${action.priority}`)}</span>
        <span className={`text-xs ${isOverdue(action, handlers.now) ? "text-danger" : "text-muted"}`}>{dueText(dueLabel(action, handlers.now))}</span>
        <button type="button" aria-label={t("row.addChild", { title: action.title })} title={t("row.addChild", { title: action.title })} className="rounded p-0.5 text-muted hover:bg-page" onClick={() => handlers.addChild(action)}>
          <Plus size={14} />
        </button>
      </div>
      {!folded && node.children.length > 0 && (
        <ul>
          {node.children.map((child) => (
            <ActionRow key={child.action.id} node={child} level={level + 1} handlers={handlers} />
          ))}
        </ul>
      )}
    </li>
  );
}
