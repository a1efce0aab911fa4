// The dialog that creates a story-bible entity (a type, a name, an optional description and
// colour; entities made here are global to the tenant) or edits one: renamed, described,
// recoloured, given aliases the mention indexer searches too, or moved to the trash.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { usePrefs } from "../../../prefs/theme";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { PALETTE, paletteShade } from "../../../ui/palette";
import { entityAliases } from "../mentions/indexMentions";
import { createEntity, deleteEntity, updateEntity, type Entity, type EntityType } from "./api";
import { ConfirmDialog } from "./ConfirmDialog";
import { ENTITY_TYPES, TYPE_ICONS } from "./EntityChip";
import { parseAliases, sameNamed, withAliases } from "./forms";
import { toast } from "sonner";

const NAME_MAX_CHARS = 200;

export interface EntityDialogProps {
  /** The entity to edit; a new one is created when absent. */
  readonly entity?: Entity;
  /** The live entities, to ask before a second one takes the same name. */
  readonly known: readonly Entity[];
  onClose(): void;
  /** Told after a creation, an edit or a deletion. */
  onChanged(entity: Entity): void;
}

type Question = { readonly kind: "duplicate"; readonly holder: Entity } | { readonly kind: "delete" };

export function EntityDialog({ entity, known, onClose, onChanged }: EntityDialogProps) {
  const { t } = useTranslation("scriva");
  const theme = usePrefs((s) => s.theme);
  const [type, setType] = useState<EntityType>(entity?.type ?? "character");
  const [name, setName] = useState(entity?.name ?? "");
  const [description, setDescription] = useState(entity?.description ?? "");
  const [color, setColor] = useState<string | null>(entity ? (entity.color_hex ?? (entity.color_id !== null ? paletteShade(entity.color_id, theme) : null)) : null);
  // A palette colour stays stored as its id unless the user picks another.
  const [colorChanged, setColorChanged] = useState(false);
  const pickColor = (next: string | null) => {
    setColor(next);
    setColorChanged(true);
  };
  const [aliases, setAliases] = useState(entity ? entityAliases(entity).join(", ") : "");
  const [submitting, setSubmitting] = useState(false);
  const [question, setQuestion] = useState<Question | null>(null);
  const canSubmit = name.trim() !== "" && !submitting;
  const close = () => !submitting && onClose();

  const save = async () => {
    const trimmed = description.trim();
    const outcome = await runCommand(
      () =>
        entity
          ? updateEntity(entity.id, {
              name: name.trim(),
              description: trimmed === "" ? null : trimmed,
              ...(colorChanged ? { color_hex: color, color_id: null } : {}),
              properties_json: withAliases(entity.properties_json, parseAliases(aliases)),
            })
          : createEntity({ type, name: name.trim(), description: trimmed === "" ? undefined : trimmed, color_hex: color ?? undefined }),
      { busy: setSubmitting },
    );
    if (!outcome.ok) return;
    toast.success(t(entity ? "toasts.entityUpdated" : "toasts.entityCreated", { name: outcome.value.name }));
    onChanged(outcome.value);
    onClose();
  };

  const submit = () => {
    if (!canSubmit) return;
    const holder = sameNamed(known, name, entity?.id);
    // A second entity of the same name splits the mentions between the two: asked first.
    if (holder && (!entity || holder.name.trim().toLocaleLowerCase() !== entity.name.trim().toLocaleLowerCase())) setQuestion({ kind: "duplicate", holder });
    else void save();
  };

  const remove = async () => {
    if (!entity) return;
    setQuestion(null);
    const outcome = await runCommand(() => deleteEntity(entity.id), { busy: setSubmitting });
    if (!outcome.ok) return;
    toast.success(t("toasts.entityDeleted", { name: entity.name }));
    onChanged(entity);
    onClose();
  };

  return (
    <>
    <div className="fixed inset-0 z-40 flex items-center justify-center bg-black/30" onClick={close} onKeyDown={(event) => event.key === "Escape" && close()}>
      <div role="dialog" aria-modal="true" aria-label={t(entity ? "entities.editModal.title" : "entities.createModal.title")} className="w-[32rem] rounded-lg bg-panel p-5 shadow-lg" onClick={(event) => event.stopPropagation()}>
        <h2 className="text-lg font-semibold">{t(entity ? "entities.editModal.title" : "entities.createModal.title")}</h2>
        <p className="mb-3 text-sm text-muted">{t(entity ? "entities.editModal.description" : "entities.createModal.description")}</p>
        <form
          className="flex flex-col gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            submit();
          }}
        >
          <fieldset disabled={submitting} className="flex flex-col gap-3">
            {!entity && <div role="group" aria-label={t("entities.createModal.typeLabel")} className="grid grid-cols-3 gap-2">
              {ENTITY_TYPES.map((choice) => {
                const Icon = TYPE_ICONS[choice];
                return (
                  <button
                    key={choice}
                    type="button"
                    aria-pressed={type === choice}
                    onClick={() => setType(choice)}
                    className={`flex flex-col items-start rounded border p-2 text-left text-xs ${type === choice ? "border-accent bg-page" : "border-line"}`}
                  >
                    <span className="flex items-center gap-1 text-sm font-medium">
                      <Icon className="h-4 w-4" aria-hidden /> {t(`entities.types.${choice}.label`)}
                    </span>
                    <span className="text-muted">{t(`entities.types.${choice}.description`)}</span>
                  </button>
                );
              })}
            </div>}
            <label className="flex flex-col gap-1 text-sm">
              <span>{t("entities.createModal.nameLabel")} *</span>
              <input
                id="entity-name"
                autoFocus
                value={name}
                maxLength={NAME_MAX_CHARS}
                placeholder={t("entities.createModal.namePlaceholder")}
                onChange={(event) => setName(event.target.value)}
                className="rounded border border-line bg-page px-2 py-1"
              />
            </label>
            <label className="flex flex-col gap-1 text-sm">
              <span>
                {t("entities.createModal.descriptionLabel")} <span className="text-muted">{t("entities.createModal.descriptionOptional")}</span>
              </span>
              <input value={description} placeholder={t("entities.createModal.descriptionPlaceholder")} onChange={(event) => setDescription(event.target.value)} className="rounded border border-line bg-page px-2 py-1" />
            </label>
            {entity && (
              <label className="flex flex-col gap-1 text-sm">
                <span>{t("entities.editModal.aliasesLabel")}</span>
                <input id="entity-aliases" value={aliases} placeholder={t("entities.editModal.aliasesPlaceholder")} onChange={(event) => setAliases(event.target.value)} className="rounded border border-line bg-page px-2 py-1" />
              </label>
            )}
            <div role="group" aria-label={t("entities.createModal.colorLabel")} className="flex flex-wrap items-center gap-2 text-sm">
              <span>
                {t("entities.createModal.colorLabel")} <span className="text-muted">{t("entities.createModal.colorOptional")}</span>
              </span>
              <button type="button" aria-pressed={color === null} onClick={() => pickColor(null)} className="rounded border border-line px-2 text-xs">
                {t("entities.createModal.colorNone")}
              </button>
              {PALETTE.map((swatch) => {
                const shade = paletteShade(swatch.id, theme)!;
                return <button key={swatch.id} type="button" aria-label={t(`colors.${swatch.name}`)} title={t(`colors.${swatch.name}`)} aria-pressed={color === shade} onClick={() => pickColor(shade)} className={`h-5 w-5 rounded-full ${color === shade ? "ring-2 ring-offset-1" : ""}`} style={{ background: shade }} />;
              })}
            </div>
          </fieldset>
          <div className="flex justify-end gap-2">
            {entity && (
              <Button type="button" variant="danger" className="mr-auto" disabled={submitting} onClick={() => setQuestion({ kind: "delete" })}>
                {t("entities.editModal.delete")}
              </Button>
            )}
            <Button type="button" variant="ghost" disabled={submitting} onClick={close}>
              {t("entities.createModal.cancel")}
            </Button>
            <Button type="submit" disabled={!canSubmit}>
              {submitting ? t(entity ? "entities.editModal.submitting" : "entities.createModal.submitting") : t(entity ? "entities.editModal.submit" : "entities.createModal.submit")}
            </Button>
          </div>
        </form>
      </div>
    </div>
      {question?.kind === "duplicate" && (
        <ConfirmDialog
          title={t("entities.duplicate.title")}
          message={t("entities.duplicate.message", { name: question.holder.name, type: t(`entities.types.${question.holder.type}.label`) })}
          confirmLabel={t("entities.duplicate.confirm")}
          onCancel={() => setQuestion(null)}
          onConfirm={() => {
            setQuestion(null);
            void save();
          }}
        />
      )}
      {question?.kind === "delete" && entity && (
        <ConfirmDialog
          title={t("entities.editModal.deleteTitle")}
          message={t("entities.editModal.confirmDelete", { name: entity.name })}
          onCancel={() => setQuestion(null)}
          onConfirm={() => void remove()}
        />
      )}
    </>
  );
}
