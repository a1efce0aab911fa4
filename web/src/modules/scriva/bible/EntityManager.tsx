// The entity manager's two views in the entity sidebar: every live entity of the tenant by
// kind, searched by name or alias, each edited or moved to the trash from its row; and the
// trash, from which an entity is restored.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Pencil, RotateCcw, Trash2 } from "lucide-react";
import { errorMessage } from "../../../ipc/errors";
import { Button } from "../../../ui/controls";
import { entityAliases } from "../mentions/indexMentions";
import { listEntities, type Entity } from "./api";
import { ENTITY_TYPES, EntityChip } from "./EntityChip";
import { loadEntityList } from "./entityList";
import { entityMatches } from "./forms";

/** `entities` is the page's live list. */
export function AllEntities({ entities, onEdit, onDelete }: { entities: readonly Entity[]; onEdit(entity: Entity): void; onDelete(entity: Entity): void }) {
  const { t } = useTranslation("scriva");
  const [query, setQuery] = useState("");
  // Opened, the manager reads the list again: entities made in another window or by the
  // assistant since the page loaded it are there too.
  useEffect(() => void loadEntityList(), []);
  const found = entities.filter((entity) => entityMatches(entity, entityAliases(entity), query));
  return (
    <div className="flex flex-col gap-2" data-testid="entity-manager">
      <input
        type="search"
        aria-label={t("entities.manager.search")}
        placeholder={t("entities.manager.search")}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        className="rounded border border-line bg-page px-2 py-1"
      />
      {found.length === 0 && <p className="text-muted">{t(entities.length === 0 ? "entities.manager.empty" : "entities.manager.none")}</p>}
      {ENTITY_TYPES.map((type) => {
        const ofType = found.filter((entity) => entity.type === type);
        if (ofType.length === 0) return null;
        return (
          <section key={type} aria-label={t(`entities.types.${type}.label`)} className="flex flex-col gap-0.5">
            <h3 className="text-xs font-medium text-muted">
              {t(`entities.types.${type}.label`)} ({ofType.length})
            </h3>
            {ofType.map((entity) => (
              <div key={entity.id} className="flex items-center gap-1" data-testid="managed-entity">
                <div className="min-w-0 flex-1">
                  <EntityChip entity={entity} />
                </div>
                <Button variant="ghost" aria-label={t("entities.manager.edit", { name: entity.name })} title={t("entities.editModal.open")} onClick={() => onEdit(entity)}>
                  <Pencil className="h-3.5 w-3.5" />
                </Button>
                <Button variant="ghost" aria-label={t("entities.manager.delete", { name: entity.name })} title={t("entities.editModal.delete")} onClick={() => onDelete(entity)}>
                  <Trash2 className="h-3.5 w-3.5" />
                </Button>
              </div>
            ))}
          </section>
        );
      })}
    </div>
  );
}

/** `entities` is the page's live list: each change of it (a deletion, a restoration) reads the trash again. */
export function EntityTrash({ entities, onRestore }: { entities: readonly Entity[]; onRestore(entity: Entity): void }) {
  const { t } = useTranslation("scriva");
  const [trashed, setTrashed] = useState<Entity[] | null>(null);
  const [failed, setFailed] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    listEntities({ includeDeleted: true }).then(
      (all) => {
        if (!current) return;
        setTrashed(all.filter((entity) => entity.deleted_at !== null).sort((a, b) => (b.deleted_at ?? 0) - (a.deleted_at ?? 0)));
        setFailed(null);
      },
      (error: unknown) => current && setFailed(errorMessage(error)),
    );
    return () => {
      current = false;
    };
  }, [entities]);

  if (failed !== null) return <p className="text-danger">{t("entities.manager.trashFailed", { detail: failed })}</p>;
  if (trashed === null) return <p>{t("bible.entities.loading")}</p>;
  if (trashed.length === 0) return <p className="text-muted">{t("entities.manager.trashEmpty")}</p>;
  return (
    <div className="flex flex-col gap-0.5" data-testid="entity-trash">
      {trashed.map((entity) => (
        <div key={entity.id} className="flex items-center gap-1" data-testid="trashed-entity">
          <div className="min-w-0 flex-1">
            <EntityChip entity={entity} />
          </div>
          <Button variant="ghost" aria-label={t("entities.manager.restore", { name: entity.name })} title={t("entities.manager.restoreShort")} onClick={() => onRestore(entity)}>
            <RotateCcw className="h-3.5 w-3.5" />
          </Button>
        </div>
      ))}
    </div>
  );
}
