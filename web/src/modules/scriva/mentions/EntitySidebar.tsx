// The entity sidebar. Its first view: the entities the open document mentions, one row per
// entity with its number of mentions, in the order of their first mention, read back from
// the stored mentions. The entity manager's views follow: every entity, and the trash.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Loader2, Pencil, Plus, X } from "lucide-react";
import { Button } from "../../../ui/controls";
import { listMentionsByDocument, type Entity, type MentionWithEntity } from "../bible/api";
import { EntityChip } from "../bible/EntityChip";
import { AllEntities, EntityTrash } from "../bible/EntityManager";

export type SidebarView = "document" | "all" | "trash";
const VIEWS: readonly SidebarView[] = ["document", "all", "trash"];

interface Group {
  readonly entityId: string;
  readonly first: MentionWithEntity;
  count: number;
}

function groupByEntity(rows: readonly MentionWithEntity[]): Group[] {
  const groups = new Map<string, Group>();
  for (const row of rows) {
    const group = groups.get(row.entity_id);
    if (group) group.count++;
    else groups.set(row.entity_id, { entityId: row.entity_id, first: row, count: 1 });
  }
  return [...groups.values()];
}

export interface EntitySidebarProps {
  readonly documentId: string | null;
  readonly entities: readonly Entity[];
  readonly refreshKey: number;
  onClose(): void;
  onCreateEntity(): void;
  /** A row of the document's view chosen: the page says which entity it is. */
  onSelectEntity(entity: Entity): void;
  readonly view: SidebarView;
  onView(view: SidebarView): void;
  onEditEntity(entity: Entity): void;
  onDeleteEntity(entity: Entity): void;
  onRestoreEntity(entity: Entity): void;
}

/** Mounted while the sidebar is open: a closed one costs the opening document nothing. */
export function EntitySidebar({ documentId, entities, refreshKey, onClose, onCreateEntity, onSelectEntity, view, onView, onEditEntity, onDeleteEntity, onRestoreEntity }: EntitySidebarProps) {
  const { t } = useTranslation("scriva");
  const [rows, setRows] = useState<MentionWithEntity[]>([]);
  const [loading, setLoading] = useState(false);

  const mentionsShown = view === "document";
  useEffect(() => {
    if (documentId === null || !mentionsShown) {
      setRows((shown) => (shown.length === 0 ? shown : []));
      return;
    }
    let current = true;
    setLoading(true);
    listMentionsByDocument(documentId)
      .then((answer) => current && setRows(answer))
      .catch(() => current && setRows([]))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [documentId, refreshKey, mentionsShown]);

  const groups = groupByEntity(rows);
  return (
    <aside aria-label={t("entities.sidebar.ariaLabel")} className="flex w-64 shrink-0 flex-col border-l border-line bg-panel" data-testid="entity-sidebar">
      <header className="flex items-center gap-1 border-b border-line px-3 py-2">
        <h2 className="flex-1 font-semibold">{t("entities.sidebar.title")}</h2>
        <Button variant="ghost" aria-label={t("entities.sidebar.newEntityAriaLabel")} title={t("entities.sidebar.newEntityTitle")} onClick={onCreateEntity}>
          <Plus className="h-4 w-4" />
        </Button>
        <Button variant="ghost" aria-label={t("entities.sidebar.closeAriaLabel")} onClick={onClose}>
          <X className="h-4 w-4" />
        </Button>
      </header>
      <div role="tablist" className="flex border-b border-line">
        {VIEWS.map((choice) => (
          <button key={choice} role="tab" type="button" aria-selected={view === choice} onClick={() => onView(choice)} className={`flex-1 px-2 py-1 text-sm ${view === choice ? "border-b-2 border-accent font-medium" : "text-muted"}`}>
            {t(`entities.sidebar.views.${choice}`)}
          </button>
        ))}
      </div>
      <div role="tabpanel" className="flex flex-1 flex-col gap-1 overflow-auto p-3 text-sm">
        {view === "all" ? (
          <AllEntities entities={entities} onEdit={onEditEntity} onDelete={onDeleteEntity} />
        ) : view === "trash" ? (
          <EntityTrash entities={entities} onRestore={onRestoreEntity} />
        ) : documentId === null ? (
          <p>{t("entities.sidebar.noDocument")}</p>
        ) : loading ? (
          <p className="flex items-center gap-2">
            <Loader2 className="h-4 w-4 animate-spin" /> {t("entities.sidebar.indexing")}
          </p>
        ) : groups.length === 0 ? (
          <div className="flex flex-col gap-2">
            <p className="font-medium">{t("entities.sidebar.emptyTitle")}</p>
            <p className="text-muted">{t("entities.sidebar.emptyHint")}</p>
            <Button variant="secondary" onClick={onCreateEntity}>
              {t("entities.sidebar.emptyCreateButton")}
            </Button>
          </div>
        ) : (
          groups.map((group) => {
            const known = entities.find((entity) => entity.id === group.entityId);
            const shown = known ?? { name: group.first.entity_name, type: group.first.entity_type, color_id: group.first.entity_color_id };
            return (
              <div key={group.entityId} className="flex items-center gap-1" data-testid="entity-mentions">
                <button
                  type="button"
                  className="flex min-w-0 flex-1 items-center justify-between gap-2 rounded px-1 py-0.5 text-left hover:bg-page"
                  title={t("entities.sidebar.mentionsTitle", { count: group.count, type: t(`entities.types.${shown.type}.label`) })}
                  onClick={() => known && onSelectEntity(known)}
                >
                  <EntityChip entity={shown} />
                  <span>×{group.count}</span>
                </button>
                {known && (
                  <Button variant="ghost" aria-label={t("entities.manager.edit", { name: known.name })} title={t("entities.editModal.open")} onClick={() => onEditEntity(known)}>
                    <Pencil className="h-3.5 w-3.5" />
                  </Button>
                )}
              </div>
            );
          })
        )}
      </div>
    </aside>
  );
}
