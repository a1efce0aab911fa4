import { describe, expect, it } from "vitest";
import { contradictionTextKey, entityMatches, factInput, leadingInteger, parseAliases, sameNamed, timeInput, withAliases, type FactFields } from "./forms";

const fields = (extra: Partial<FactFields>): FactFields => ({ kind: "attribute", attributeKey: "", value: "", refId: "", event: "", timeId: "", isTransition: false, ...extra });

describe("bible forms", () => {
  it.each([
    [fields({ attributeKey: "  " }), "bible.entities.facts.errors.attributeKeyRequired"],
    [fields({ kind: "presence" }), "bible.entities.facts.errors.valueRefRequired"],
    [fields({ kind: "possession", attributeKey: "x" }), "bible.entities.facts.errors.valueRefRequired"],
    [fields({ kind: "order", event: " " }), "bible.entities.facts.errors.valueTextRequired"],
  ])("refuses %o before any call", (input, errorKey) => {
    expect(factInput("e", input)).toEqual({ ok: false, errorKey });
  });

  it("sends only the fields of the kind, trimmed, empty texts as null", () => {
    expect(factInput("e", fields({ attributeKey: " hair ", value: "  ", refId: "r", timeId: "t" }))).toEqual({
      ok: true,
      value: { entity_id: "e", fact_kind: "attribute", attribute_key: "hair", value_text: null, value_ref_id: null, narrative_time_id: "t", is_transition: false },
    });
    expect(factInput("e", fields({ kind: "order", event: " battle ", attributeKey: "k", isTransition: true }))).toMatchObject({
      value: { attribute_key: null, value_text: "battle", narrative_time_id: null, is_transition: true },
    });
    expect(factInput("e", fields({ kind: "presence", refId: "p", value: "v" }))).toMatchObject({ value: { value_ref_id: "p", value_text: null } });
  });

  it("reads orders as leading integers and leaves a blank label unsent", () => {
    expect([leadingInteger("1.5"), leadingInteger("-3x"), leadingInteger(""), leadingInteger("abc")]).toEqual([1, -3, null, null]);
    const base = { label: " Prologue ", storyOrder: "1.5", narrativeOrder: " ", description: "  " };
    expect(timeInput("d", base)).toEqual({ ok: true, value: { document_id: "d", label: "Prologue", story_order: 1, narrative_order: null, description: null } });
    expect(timeInput("d", { ...base, label: "  " })).toBeNull();
    expect(timeInput("d", { ...base, storyOrder: "" })).toEqual({ ok: false, errorKey: "bible.timeline.invalidStoryOrder" });
    expect(timeInput("d", { ...base, narrativeOrder: "x" })).toEqual({ ok: false, errorKey: "bible.timeline.invalidNarrativeOrder" });
  });

  it("looks contradiction texts up without the namespace prefix", () => {
    expect(contradictionTextKey("scriva.bible.contradiction.order")).toBe("bible.contradiction.order");
    expect(contradictionTextKey("other.key")).toBe("other.key");
  });
});

describe("entity edits", () => {
  it("reads the alias field as trimmed, distinct, non-empty aliases", () => {
    expect(parseAliases(" Bob, Ro , ,Bob,Bobby ")).toEqual(["Bob", "Ro", "Bobby"]);
    expect(parseAliases("  ")).toEqual([]);
  });
  it.each([
    ["keeps other keys", '{"age":30,"aliases":["x"]}', ["Bob"], '{"age":30,"aliases":["Bob"]}'],
    ["drops the key when no alias is left", '{"age":30,"aliases":["x"]}', [], '{"age":30}'],
    ["gives null for an object left empty", '{"aliases":["x"]}', [], null],
    ["starts afresh from text that is no object", "[1,2]", ["Bob"], '{"aliases":["Bob"]}'],
    ["starts afresh from unreadable text", "{oops", ["Bob"], '{"aliases":["Bob"]}'],
  ])("properties: %s", (_, stored, aliases, expected) => {
    expect(withAliases(stored, aliases)).toBe(expected);
  });
  it("finds a live entity of the same name, ignoring case, edges and the entity edited", () => {
    const entities = [
      { id: "a", name: "Alice", deleted_at: null },
      { id: "b", name: "Bob", deleted_at: 5 },
    ];
    expect(sameNamed(entities, "  alice ")?.id).toBe("a");
    expect(sameNamed(entities, "Alice", "a")).toBeUndefined();
    expect(sameNamed(entities, "bob")).toBeUndefined();
  });

  it.each([
    ["entro", true],
    ["ÉNTROPIE", true],
    ["chaos", true],
    ["  ", true],
    ["ordre", false],
  ])("finds Entropie (alias Chaos) by %j: %s", (typed, found) => {
    expect(entityMatches({ name: "Entropie" }, ["Chaos"], typed)).toBe(found);
  });
});
