// The dialog that creates a story-bible entity: a type, a name, an optional description and
// colour. Entities made here are global to the tenant.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { usePrefs } from "../../../prefs/theme";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { PALETTE, paletteShade } from "../../palette";
import { createEntity, type Entity, type EntityType } from "./api";
import { ENTITY_TYPES, TYPE_ICONS } from "./EntityChip";
import { toast } from "sonner";

const NAME_MAX_CHARS = 200;

export function EntityDialog({ onClose, onCreated }: { onClose(): void; onCreated(entity: Entity): void }) {
  const { t } = useTranslation("scriva");
  const theme = usePrefs((s) => s.theme);
  const [type, setType] = useState<EntityType>("character");
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [color, setColor] = useState<string | null>(null);
  const [submitting, setSubmitting] = useState(false);
  const canSubmit = name.trim() !== "" && !submitting;
  const close = () => !submitting && onClose();

  const submit = async () => {
    if (!canSubmit) return;
    const outcome = await runCommand(
      () => createEntity({ type, name: name.trim(), description: description.trim() === "" ? undefined : description.trim(), color_hex: color ?? undefined }),
      { busy: setSubmitting },
    );
    if (!outcome.ok) return;
    toast.success(t("toasts.entityCreated", { name: outcome.value.name }));
    onCreated(outcome.value);
    onClose();
  };

  return (
    <div className="fixed inset-0 z-40 flex items-center justify-center bg-black/30" onClick={close} onKeyDown={(event) => event.key === "Escape" && close()}>
      <div role="dialog" aria-modal="true" aria-label={t("entities.createModal.title")} className="w-[32rem] rounded-lg bg-panel p-5 shadow-lg" onClick={(event) => event.stopPropagation()}>
        <h2 className="text-lg font-semibold">{t("entities.createModal.title")}</h2>
        <p className="mb-3 text-sm text-muted">{t("entities.createModal.description")}</p>
        <form
          className="flex flex-col gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
        >
          <fieldset disabled={submitting} className="flex flex-col gap-3">
            <div role="group" aria-label={t("entities.createModal.typeLabel")} className="grid grid-cols-3 gap-2">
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
            </div>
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
            <div role="group" aria-label={t("entities.createModal.colorLabel")} className="flex flex-wrap items-center gap-2 text-sm">
              <span>
                {t("entities.createModal.colorLabel")} <span className="text-muted">{t("entities.createModal.colorOptional")}</span>
              </span>
              <button type="button" aria-pressed={color === null} onClick={() => setColor(null)} className="rounded border border-line px-2 text-xs">
                {t("entities.createModal.colorNone")}
              </button>
              {PALETTE.map((swatch) => {
                const shade = paletteShade(swatch.id, theme)!;
                return <button key={swatch.id} type="button" aria-label={swatch.name} aria-pressed={color === shade} onClick={() => setColor(shade)} className={`h-5 w-5 rounded-full ${color === shade ? "ring-2 ring-offset-1" : ""}`} style={{ background: shade }} />;
              })}
            </div>
          </fieldset>
          <div className="flex justify-end gap-2">
            <Button type="button" variant="ghost" disabled={submitting} onClick={close}>
              {t("entities.createModal.cancel")}
            </Button>
            <Button type="submit" disabled={!canSubmit}>
              {submitting ? t("entities.createModal.submitting") : t("entities.createModal.submit")}
            </Button>
          </div>
        </form>
      </div>
    </div>
  );
}
