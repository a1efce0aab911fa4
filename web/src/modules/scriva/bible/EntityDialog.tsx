// The dialog that creates a story-bible entity (a type, a name, an optional description and
// colour; entities made here are global to the tenant) or edits one: renamed, described,
// recoloured, given aliases the mention indexer searches too, or moved to the trash.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { usePrefs } from "../../../prefs/theme";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { ColorMenu, type ColorPick } from "../../../ui/ColorMenu";
import { ConfirmDialog } from "../../../ui/ConfirmDialog";
import { paletteShade } from "../../../ui/palette";
import { entityAliases } from "../mentions/indexMentions";
import { createEntity, updateEntity, type Entity, type EntityType } from "./api";
import { ENTITY_TYPES, TYPE_ICONS } from "./EntityChip";
import { useEntityTrash } from "./entityTrash";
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

/** The colour an entity holds, as the colour menu names it. */
function pickOf(entity: Entity | undefined): ColorPick | null {
  if (entity?.color_hex) return { hex: entity.color_hex };
  return entity?.color_id != null ? { paletteId: entity.color_id } : null;
}

/** The stored fields of a colour choice: a palette colour by its id, a free one by its value. */
function colorFields(pick: ColorPick | null): { color_id: number | null; color_hex: string | null } {
  if (pick === null) return { color_id: null, color_hex: null };
  return "paletteId" in pick ? { color_id: pick.paletteId, color_hex: null } : { color_id: null, color_hex: pick.hex };
}

/** What a new entity stores of its colour: nothing when it has none. */
function createdColor(pick: ColorPick | null): { color_id?: number; color_hex?: string } {
  if (pick === null) return {};
  return "paletteId" in pick ? { color_id: pick.paletteId } : { color_hex: pick.hex };
}

export function EntityDialog({ entity, known, onClose, onChanged }: EntityDialogProps) {
  const { t } = useTranslation("scriva");
  const theme = usePrefs((s) => s.theme);
  const [type, setType] = useState<EntityType>(entity?.type ?? "character");
  const [name, setName] = useState(entity?.name ?? "");
  const [description, setDescription] = useState(entity?.description ?? "");
  const [color, setColor] = useState<ColorPick | null>(pickOf(entity));
  // The stored colour is sent again only when the user picks another.
  const [colorChanged, setColorChanged] = useState(false);
  const pickColor = (next: ColorPick | null) => {
    setColor(next);
    setColorChanged(true);
  };
  const shownColor = color === null ? null : "hex" in color ? color.hex : paletteShade(color.paletteId, theme);
  const [aliases, setAliases] = useState(entity ? entityAliases(entity).join(", ") : "");
  const [submitting, setSubmitting] = useState(false);
  const [duplicateOf, setDuplicateOf] = useState<Entity | null>(null);
  const trash = useEntityTrash(onChanged, onClose);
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
              ...(colorChanged ? colorFields(color) : {}),
              properties_json: withAliases(entity.properties_json, parseAliases(aliases)),
            })
          : createEntity({ type, name: name.trim(), description: trimmed === "" ? undefined : trimmed, ...createdColor(color) }),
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
    if (holder && (!entity || holder.name.trim().toLocaleLowerCase() !== entity.name.trim().toLocaleLowerCase())) setDuplicateOf(holder);
    else void save();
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
              <span className="h-4 w-4 rounded-full border border-line" style={shownColor ? { background: shownColor } : undefined} data-testid="entity-color" />
              <span className="text-muted">{shownColor === null ? t("entities.createModal.colorNone") : null}</span>
              <ColorMenu
                namespace="scriva"
                label={t("entities.createModal.colorChoose")}
                current={shownColor}
                custom={color !== null && "hex" in color ? color.hex : null}
                pressed={color !== null && "paletteId" in color ? color.paletteId : null}
                withNone
                onChoose={pickColor}
              />
            </div>
          </fieldset>
          <div className="flex justify-end gap-2">
            {entity && (
              <Button type="button" variant="danger" className="mr-auto" disabled={submitting} onClick={() => entity && trash.askDelete(entity)}>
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
      {duplicateOf && (
        <ConfirmDialog
          testId="entity-duplicate-confirm"
          title={t("entities.duplicate.title")}
          description={t("entities.duplicate.message", { name: duplicateOf.name, type: t(`entities.types.${duplicateOf.type}.label`) })}
          cancel={t("bible.common.cancel")}
          confirm={t("entities.duplicate.confirm")}
          onAnswer={(yes) => {
            setDuplicateOf(null);
            if (yes) void save();
          }}
        />
      )}
      {trash.question}
    </>
  );
}
