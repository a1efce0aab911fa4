// The entities tab: characters, locations and objects, and for the one chosen its dated facts.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { ArrowLeft, Pencil, Plus, Trash2 } from "lucide-react";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { deleteFact, listEntities, listFactsByEntity, listNarrativeTimes, type Entity, type EntityFact, type EntityType } from "./api";
import { ConfirmDialog } from "../../../ui/ConfirmDialog";
import { EntityChip } from "./EntityChip";
import { FactForm } from "./FactForm";
import { deleteAnswers } from "./forms";
import { useLoaded } from "./useLoaded";

const LISTED_TYPES: readonly EntityType[] = ["character", "location", "object"];

function FactsView({ entity, entities, documentId, onBack, onEdit }: { entity: Entity; entities: readonly Entity[]; documentId: string; onBack(): void; onEdit(entity: Entity): void }) {
  const { t } = useTranslation("scriva");
  const loaded = useLoaded(() => Promise.all([listFactsByEntity(entity.id, false), listNarrativeTimes(documentId, false)]), `${entity.id}/${documentId}`);
  const [formOpen, setFormOpen] = useState(false);
  const [deleting, setDeleting] = useState<EntityFact | null>(null);
  const [facts, times] = loaded.data ?? [[], []];
  const nameOf = (id: string | null) => entities.find((other) => other.id === id)?.name ?? "?";

  const summary = (fact: EntityFact) => {
    switch (fact.fact_kind) {
      case "attribute":
        return t("bible.entities.facts.summary.attribute", { key: fact.attribute_key ?? "?", value: fact.value_text ?? "?" });
      case "presence":
        return t("bible.entities.facts.summary.presence", { location: nameOf(fact.value_ref_id) });
      case "possession":
        return t("bible.entities.facts.summary.possession", { owner: nameOf(fact.value_ref_id) });
      case "order":
        return t("bible.entities.facts.summary.order", { event: fact.value_text ?? "?" });
    }
  };

  const confirmDelete = async (fact: EntityFact) => {
    setDeleting(null);
    const outcome = await runCommand(() => deleteFact(fact.id));
    if (outcome.ok) loaded.reload();
  };

  return (
    <div className="flex flex-col gap-2" data-testid="bible-facts">
      <div className="flex items-center gap-2">
        <Button variant="ghost" aria-label={t("bible.entities.facts.back")} title={t("bible.entities.facts.back")} onClick={onBack}>
          <ArrowLeft className="h-4 w-4" />
        </Button>
        <div className="min-w-0 flex-1">
          <EntityChip entity={entity} large />
        </div>
        <Button variant="ghost" aria-label={t("entities.editModal.open")} title={t("entities.editModal.open")} onClick={() => onEdit(entity)}>
          <Pencil className="h-4 w-4" />
        </Button>
        <Button variant="ghost" aria-label={t("bible.entities.facts.newAriaLabel")} title={t("bible.entities.facts.newTitle")} onClick={() => setFormOpen(!formOpen)}>
          <Plus className="h-4 w-4" />
        </Button>
      </div>
      {formOpen && (
        <FactForm
          entity={entity}
          entities={entities}
          times={times}
          onCreated={() => {
            setFormOpen(false);
            loaded.reload();
          }}
        />
      )}
      {loaded.loading ? (
        <p>{t("bible.entities.facts.loading")}</p>
      ) : loaded.error !== null ? (
        <p className="text-danger">{loaded.error}</p>
      ) : facts.length === 0 ? (
        <p>{t("bible.entities.facts.empty")}</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {facts.map((fact) => {
            const time = times.find((candidate) => candidate.id === fact.narrative_time_id);
            return (
              <li key={fact.id} className="flex items-start gap-2 rounded border border-line p-2 text-sm" data-testid="entity-fact">
                <div className="min-w-0 flex-1">
                  <p className="flex flex-wrap gap-1 text-xs">
                    <span className="rounded bg-page px-1">{t(`bible.entities.facts.kind.${fact.fact_kind}`)}</span>
                    {fact.is_transition && <span className="rounded bg-page px-1 text-accent">{t("bible.entities.facts.transitionBadge")}</span>}
                  </p>
                  <p>{summary(fact)}</p>
                  {time && <p className="text-xs text-muted">{t("bible.entities.facts.atTime", { label: time.label })}</p>}
                </div>
                <Button variant="ghost" aria-label={t("bible.entities.facts.deleteAriaLabel")} title={t("bible.entities.facts.deleteTitle")} onClick={() => setDeleting(fact)}>
                  <Trash2 className="h-4 w-4" />
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      {deleting && (
        <ConfirmDialog
          testId="bible-confirm"
          title={t("bible.entities.facts.deleteDialogTitle")}
          description={t("bible.entities.facts.confirmDelete")}
          {...deleteAnswers(t)}
          onAnswer={(yes) => (yes ? void confirmDelete(deleting) : setDeleting(null))}
        />
      )}
    </div>
  );
}

export function EntitiesTab({ documentId, onEditEntity }: { documentId: string; onEditEntity(entity: Entity): void }) {
  const { t } = useTranslation("scriva");
  const loaded = useLoaded(() => listEntities({ includeDeleted: false }), "entities");
  const [filter, setFilter] = useState<EntityType | "all">("all");
  const [opened, setOpened] = useState<Entity | null>(null);
  const all = (loaded.data ?? []).filter((entity) => entity.deleted_at === null);

  if (opened) return <FactsView entity={opened} entities={all} documentId={documentId} onBack={() => setOpened(null)} onEdit={onEditEntity} />;
  const shown = all.filter((entity) => (filter === "all" ? LISTED_TYPES.includes(entity.type) : entity.type === filter));
  return (
    <div className="flex flex-col gap-2" data-testid="bible-entities">
      <p className="text-xs text-muted">{t("bible.entities.hint")}</p>
      <div className="flex flex-wrap gap-1">
        {(["all", ...LISTED_TYPES] as const).map((choice) => (
          <Button key={choice} variant={filter === choice ? "secondary" : "ghost"} aria-pressed={filter === choice} onClick={() => setFilter(choice)}>
            {choice === "all" ? t("bible.entities.filterAll") : t(`entities.types.${choice}.label`)}
          </Button>
        ))}
      </div>
      {loaded.loading ? (
        <p>{t("bible.entities.loading")}</p>
      ) : loaded.error !== null ? (
        <p className="text-danger">{loaded.error}</p>
      ) : shown.length === 0 ? (
        <p>{t("bible.entities.empty")}</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {shown.map((entity) => (
            <li key={entity.id}>
              <button type="button" className="flex w-full items-center justify-between gap-2 rounded p-1 text-left hover:bg-page" onClick={() => setOpened(entity)} data-testid="bible-entity">
                <EntityChip entity={entity} />
                <span className="text-xs text-muted">{t(`entities.types.${entity.type}.label`)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
