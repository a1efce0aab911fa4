import { describe, expect, it } from "vitest";
import type { Node as ProseNode } from "prosemirror-model";
import type { Entity } from "../bible/api";
import { documentSchema as schema } from "../editor/schema";
import { cutSnippet, indexMentions, mentionsKey, SNIPPET_MAX_BYTES } from "./indexMentions";

const entity = (id: string, name: string, extra: Partial<Entity> = {}): Entity => ({
  id,
  document_id: null,
  type: "character",
  name,
  description: null,
  properties_json: null,
  color_id: null,
  color_hex: null,
  created_at: 0,
  updated_at: 0,
  deleted_at: null,
  ...extra,
});

const paragraph = (...content: ProseNode[]) => schema.nodes.paragraph.create(null, content);
const text = (value: string, bold = false) => schema.text(value, bold ? [schema.marks.strong.create()] : []);
const docOf = (...blocks: ProseNode[]) => schema.nodes.doc.create(null, blocks);
const json = (doc: ProseNode) => JSON.stringify(doc.toJSON());
const bytes = (value: string) => new TextEncoder().encode(value).length;

/** Each mention with the text the editor holds between its positions. */
function found(doc: ProseNode, entities: Entity[]) {
  return indexMentions(json(doc), entities).map((m) => ({ id: m.entity_id, from: m.position_from, to: m.position_to, text: doc.textBetween(m.position_from, m.position_to) }));
}

describe("indexMentions", () => {
  it("places matches on the editor's own characters, whatever case folding does to lengths", () => {
    const doc = docOf(
      paragraph(text("İİİ jean et ÉMILE 😀 Paris.")),
      schema.nodes.bullet_list.create(null, [schema.nodes.list_item.create(null, [paragraph(text("À Paris, émile"))])]),
      paragraph(schema.nodes.hard_break.create(), text("Jean")),
    );
    const entities = [entity("j", "Jean"), entity("e", "Émile"), entity("p", "Paris")];
    // The editor's own text between each pair of positions is the name as written.
    expect(found(doc, entities).map((m) => [m.id, m.text])).toEqual([
      ["j", "jean"],
      ["e", "ÉMILE"],
      ["p", "Paris"],
      ["p", "Paris"],
      ["e", "émile"],
      ["j", "Jean"],
    ]);
  });

  it("gives the positions the editor counts in a paragraph, with and without a hard break", () => {
    const jean = [entity("j", "Jean")];
    expect(found(docOf(paragraph(text("Jean"))), jean).map((m) => [m.from, m.to])).toEqual([[1, 5]]);
    expect(found(docOf(paragraph(schema.nodes.hard_break.create(), text("Jean"))), jean).map((m) => [m.from, m.to])).toEqual([[2, 6]]);
  });

  it.each([
    ["Jean-Paul arrive", 1],
    ["Jeanne arrive", 0],
    ["Jean_2 arrive", 0],
    ["L'ami de Jean.", 1],
    ["jean JEAN Jean", 3],
  ])("matches Jean only as a word of its own in %j", (value, count) => {
    expect(indexMentions(json(docOf(paragraph(text(value)))), [entity("j", "Jean")])).toHaveLength(count);
  });

  it("searches names and aliases of three units or more, of live entities, inside one text node", () => {
    const doc = docOf(paragraph(text("Al et Bob et Rob et "), text("Ca", true), text("rla")));
    const entities = [
      entity("a", "Al"),
      entity("b", "Robert", { properties_json: JSON.stringify({ aliases: ["Bob", "Ro", 7] }) }),
      entity("r", "Rob", { deleted_at: 5 }),
      entity("c", "Carla"),
    ];
    expect(found(doc, entities)).toEqual([{ id: "b", from: 7, to: 10, text: "Bob" }]);
    expect(indexMentions("", entities)).toEqual([]);
    expect(indexMentions("{not json", entities)).toEqual([]);
    expect(indexMentions(json(doc), [])).toEqual([]);
  });

  it("cuts snippets at thirty units of context, on whole characters, within the stored limit", () => {
    const run = ".".repeat(10) + "Jean" + "-".repeat(86);
    const [mention] = indexMentions(json(docOf(paragraph(text(run)))), [entity("j", "Jean")]);
    expect(mention.text_snippet).toBe(run.slice(0, 44) + "…");

    const emoji = "😀".repeat(20);
    const around = cutSnippet(emoji + "Jean" + emoji, 40, 44);
    expect(around).toBe("…" + "😀".repeat(15) + "Jean" + "😀".repeat(15) + "…");

    const long = "Œ".repeat(300);
    const docWithAlias = docOf(paragraph(text(`Voici ${long} ici`)));
    const [aliasMention] = indexMentions(json(docWithAlias), [entity("l", "Long", { properties_json: JSON.stringify({ aliases: [long] }) })]);
    expect(bytes(aliasMention.text_snippet!)).toBeLessThanOrEqual(SNIPPET_MAX_BYTES);
    expect(aliasMention.text_snippet!.endsWith("…")).toBe(true);
  });

  it("keys a list by entity and positions only", () => {
    expect(mentionsKey([{ entity_id: "a", position_from: 1, position_to: 5, text_snippet: "x" }, { entity_id: "b", position_from: 7, position_to: 9 }])).toBe("a:1-5|b:7-9");
  });
});
