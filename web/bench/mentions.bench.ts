// Speed of the mention indexer: 500 entities over a 200,000-word manuscript, beside a bare
// scan of the same text for the same names (lower-cased, indexOf, no word boundaries, no
// positions, no snippets) in the same run; vitest prints both and the ratio.
// Run: npx vitest bench --run bench/mentions.bench.ts (from web/)
import { bench, describe } from "vitest";
import type { Entity } from "../src/modules/scriva/bible/api";
import { collectTextRuns, indexMentions } from "../src/modules/scriva/mentions/indexMentions";

const SYLLABLES = ["ma", "ri", "el", "to", "sa", "né", "lu", "ka", "do", "vi", "an", "ço", "be", "ru", "pé", "li"];

function nameOf(n: number): string {
  const word = SYLLABLES[n % 16] + SYLLABLES[(n >> 4) % 16] + SYLLABLES[(n >> 8) % 16];
  return word[0].toUpperCase() + word.slice(1);
}

const entities: Entity[] = Array.from({ length: 500 }, (_, n) => ({
  id: n.toString(16).padStart(32, "0"),
  document_id: null,
  type: "character",
  name: nameOf(n),
  description: null,
  properties_json: n % 5 === 0 ? JSON.stringify({ aliases: [`${nameOf(n)} le Jeune`] }) : null,
  color_id: null,
  color_hex: null,
  created_at: 0,
  updated_at: 0,
  deleted_at: null,
}));

// 2,000 paragraphs of 100 words; one word in ten names an entity.
const COMMON = ["la", "maison", "était", "vide", "quand", "il", "revint", "du", "port", "avec"];
const paragraphs = Array.from({ length: 2000 }, (_, p) => {
  const words = Array.from({ length: 100 }, (_, w) => (w % 10 === 9 ? nameOf((p * 7 + w) % 600) : COMMON[(p + w) % COMMON.length]));
  return { type: "paragraph", content: [{ type: "text", text: words.join(" ") + "." }] };
});
const contentJson = JSON.stringify({ type: "doc", content: paragraphs });

describe("500 entities over a 200,000-word manuscript", () => {
  bench("indexMentions", () => {
    indexMentions(contentJson, entities);
  });
  bench("bare scan (baseline)", () => {
    const runs = collectTextRuns(JSON.parse(contentJson));
    const names = entities.map((entity) => entity.name.toLowerCase());
    let hits = 0;
    for (const run of runs) {
      const text = run.text.toLowerCase();
      for (const name of names) for (let at = text.indexOf(name); at !== -1; at = text.indexOf(name, at + 1)) hits++;
    }
    if (hits === 0) throw new Error("the manuscript names no entity");
  });
});
