// The new-fact form of one entity: the fields of the chosen kind, a narrative time of the
// open document, and the transition flag.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { createFact, type Entity, type FactKind, type NarrativeTime } from "./api";
import { factInput } from "./forms";

export const FACT_KINDS: readonly FactKind[] = ["attribute", "presence", "possession", "order"];
const field = "rounded border border-line bg-page px-2 py-1";

export function FactForm({ entity, entities, times, onCreated }: { entity: Entity; entities: readonly Entity[]; times: readonly NarrativeTime[]; onCreated(): void }) {
  const { t } = useTranslation("scriva");
  const [kind, setKind] = useState<FactKind>("attribute");
  const [attributeKey, setAttributeKey] = useState("");
  const [value, setValue] = useState("");
  const [refId, setRefId] = useState("");
  const [event, setEvent] = useState("");
  const [timeId, setTimeId] = useState("");
  const [isTransition, setIsTransition] = useState(false);
  const [busy, setBusy] = useState(false);
  const others = entities.filter((other) => other.id !== entity.id && other.deleted_at === null);

  const submit = async () => {
    const checked = factInput(entity.id, { kind, attributeKey, value, refId, event, timeId, isTransition });
    if (!checked.ok) return void toast.error(t(checked.errorKey));
    const outcome = await runCommand(() => createFact(checked.value), { busy: setBusy });
    if (outcome.ok) onCreated();
  };

  return (
    <form
      className="flex flex-col gap-2 rounded border border-line p-2 text-sm"
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <fieldset disabled={busy} className="flex flex-col gap-2">
        <label className="flex flex-col">
          {t("bible.entities.facts.fields.kind")}
          <select id="bible-fact-kind" className={field} value={kind} onChange={(e) => setKind(e.target.value as FactKind)}>
            {FACT_KINDS.map((choice) => (
              <option key={choice} value={choice}>
                {t(`bible.entities.facts.kind.${choice}`)}
              </option>
            ))}
          </select>
        </label>
        {kind === "attribute" && (
          <>
            <label className="flex flex-col">
              {t("bible.entities.facts.fields.attributeKey")}
              <input id="bible-fact-attrkey" className={field} value={attributeKey} placeholder={t("bible.entities.facts.fields.attributeKeyPlaceholder")} onChange={(e) => setAttributeKey(e.target.value)} />
            </label>
            <label className="flex flex-col">
              {t("bible.entities.facts.fields.valueText")}
              <input id="bible-fact-value" className={field} value={value} placeholder={t("bible.entities.facts.fields.valueTextAttrPlaceholder")} onChange={(e) => setValue(e.target.value)} />
            </label>
          </>
        )}
        {(kind === "presence" || kind === "possession") && (
          <label className="flex flex-col">
            {t(kind === "presence" ? "bible.entities.facts.fields.location" : "bible.entities.facts.fields.owner")}
            <select id="bible-fact-ref" className={field} value={refId} onChange={(e) => setRefId(e.target.value)}>
              <option value="">{t("bible.entities.facts.fields.refChoose")}</option>
              {others.map((other) => (
                <option key={other.id} value={other.id}>
                  {other.name} ({t(`entities.types.${other.type}.label`)})
                </option>
              ))}
            </select>
          </label>
        )}
        {kind === "order" && (
          <label className="flex flex-col">
            {t("bible.entities.facts.fields.event")}
            <input id="bible-fact-event" className={field} value={event} placeholder={t("bible.entities.facts.fields.eventPlaceholder")} onChange={(e) => setEvent(e.target.value)} />
          </label>
        )}
        <label className="flex flex-col">
          {t("bible.entities.facts.fields.narrativeTime")}
          <select id="bible-fact-nt" className={field} value={timeId} disabled={times.length === 0} onChange={(e) => setTimeId(e.target.value)}>
            <option value="">{t(times.length === 0 ? "bible.entities.facts.fields.narrativeTimeEmpty" : "bible.entities.facts.fields.narrativeTimeChoose")}</option>
            {times.map((time) => (
              <option key={time.id} value={time.id}>
                #{time.story_order} — {time.label}
              </option>
            ))}
          </select>
        </label>
        <label className="flex items-center gap-2">
          <input type="checkbox" checked={isTransition} onChange={(e) => setIsTransition(e.target.checked)} />
          {t("bible.entities.facts.fields.isTransition")}
        </label>
        <p className="text-xs text-muted">{t("bible.entities.facts.fields.isTransitionHint")}</p>
      </fieldset>
      <Button type="submit" disabled={busy}>
        {busy ? t("bible.entities.facts.submitting") : t("bible.entities.facts.submit")}
      </Button>
    </form>
  );
}
