// What the bible panel's forms send, worked out before any call: a refusal names the text
// to show, and nothing is sent.
import type { EntityFactInput, FactKind, NarrativeTimeInput } from "./api";

export type Checked<T> = { readonly ok: true; readonly value: T } | { readonly ok: false; readonly errorKey: string };

export interface FactFields {
  readonly kind: FactKind;
  readonly attributeKey: string;
  readonly value: string;
  readonly refId: string;
  readonly event: string;
  readonly timeId: string;
  readonly isTransition: boolean;
}

export function factInput(entityId: string, fields: FactFields): Checked<EntityFactInput> {
  const { kind } = fields;
  const attributeKey = fields.attributeKey.trim();
  if (kind === "attribute" && attributeKey === "") return { ok: false, errorKey: "bible.entities.facts.errors.attributeKeyRequired" };
  if ((kind === "presence" || kind === "possession") && fields.refId === "") return { ok: false, errorKey: "bible.entities.facts.errors.valueRefRequired" };
  if (kind === "order" && fields.event.trim() === "") return { ok: false, errorKey: "bible.entities.facts.errors.valueTextRequired" };
  const text = kind === "attribute" ? fields.value.trim() : kind === "order" ? fields.event.trim() : "";
  return {
    ok: true,
    value: {
      entity_id: entityId,
      fact_kind: kind,
      attribute_key: kind === "attribute" ? attributeKey : null,
      value_text: text === "" ? null : text,
      value_ref_id: kind === "presence" || kind === "possession" ? fields.refId : null,
      narrative_time_id: fields.timeId === "" ? null : fields.timeId,
      is_transition: fields.isTransition,
    },
  };
}

/** A base-10 integer read from the start of the text ("1.5" gives 1); null when there is none. */
export function leadingInteger(text: string): number | null {
  const match = /^\s*([+-]?\d+)/.exec(text);
  if (!match) return null;
  const value = Number.parseInt(match[1], 10);
  return Number.isSafeInteger(value) ? value : null;
}

export interface TimeFields {
  readonly label: string;
  readonly storyOrder: string;
  readonly narrativeOrder: string;
  readonly description: string;
}

/** null when the label is blank: the form then does nothing. */
export function timeInput(documentId: string, fields: TimeFields): Checked<NarrativeTimeInput> | null {
  const label = fields.label.trim();
  if (label === "") return null;
  const storyOrder = leadingInteger(fields.storyOrder);
  if (storyOrder === null) return { ok: false, errorKey: "bible.timeline.invalidStoryOrder" };
  let narrativeOrder: number | null = null;
  if (fields.narrativeOrder.trim() !== "") {
    narrativeOrder = leadingInteger(fields.narrativeOrder);
    if (narrativeOrder === null) return { ok: false, errorKey: "bible.timeline.invalidNarrativeOrder" };
  }
  const description = fields.description.trim();
  return { ok: true, value: { document_id: documentId, label, story_order: storyOrder, narrative_order: narrativeOrder, description: description === "" ? null : description } };
}

/** The interface text key of a contradiction's `message_key`, without the namespace prefix. */
export function contradictionTextKey(messageKey: string): string {
  return messageKey.startsWith("scriva.") ? messageKey.slice("scriva.".length) : messageKey;
}

/** "Bob, Ro , ,Bobby" as the alias list ["Bob", "Ro", "Bobby"]: trimmed, empty ones dropped, each once. */
export function parseAliases(text: string): string[] {
  const seen = new Set<string>();
  for (const alias of text.split(",").map((part) => part.trim())) if (alias !== "") seen.add(alias);
  return [...seen];
}

/**
 * The entity's `properties_json` with `aliases` replaced: other keys a front end stored are
 * kept; an object left empty becomes null.
 */
export function withAliases(propertiesJson: string | null, aliases: readonly string[]): string | null {
  let properties: Record<string, unknown> = {};
  try {
    const parsed: unknown = propertiesJson ? JSON.parse(propertiesJson) : {};
    if (typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)) properties = { ...(parsed as Record<string, unknown>) };
  } catch {
    // Text that is not an object carries nothing to keep beside the aliases.
  }
  if (aliases.length > 0) properties.aliases = aliases;
  else delete properties.aliases;
  return Object.keys(properties).length > 0 ? JSON.stringify(properties) : null;
}

/** A live entity of the same name, ignoring case and edge spaces, other than `except`. */
export function sameNamed<T extends { id: string; name: string; deleted_at: number | null }>(entities: readonly T[], name: string, except?: string): T | undefined {
  const wanted = name.trim().toLocaleLowerCase();
  return entities.find((entity) => entity.deleted_at === null && entity.id !== except && entity.name.trim().toLocaleLowerCase() === wanted);
}

const folded = (text: string) => text.toLocaleLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");

/** Whether the typed text names the entity: in its name or one of its aliases, ignoring case and accents. */
export function entityMatches(entity: { name: string }, aliases: readonly string[], typed: string): boolean {
  const needle = folded(typed.trim());
  return needle === "" || [entity.name, ...aliases].some((text) => folded(text).includes(needle));
}

/** The buttons of the bible's questions before a deletion, for the shared confirm dialog. */
export function deleteAnswers(t: (key: string) => string) {
  return { cancel: t("bible.common.cancel"), confirm: t("bible.common.delete"), danger: true } as const;
}
