// The settings the shipped templates carry, read as the spreadsheet page reads them: no entry
// of any template is dropped as malformed.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { readDocument } from "../settings/documents";

const registry = JSON.parse(readFileSync(join(__dirname, "../../../../../src/tabrio/templates/registry.json"), "utf8")) as {
  id: string;
  sheets: { name: string; settings?: { key: string; value_json: string }[] }[];
}[];
const size = (v: unknown) => (Array.isArray(v) ? v.length : typeof v === "object" && v !== null ? Object.keys(v).length : 1);
const CHECKED = ["merges", "cond_format", "validation", "charts", "borders", "number_styles", "comments", "checkboxes", "hidden_rows", "frozen", "filter"];

describe("the templates' sheet settings", () => {
  it.each(registry.map((t) => [t.id, t] as const))("%s reads whole through the page's readers", (_, template) => {
    for (const sheet of template.sheets)
      for (const s of sheet.settings ?? []) {
        if (!CHECKED.includes(s.key)) continue;
        const doc = JSON.parse(s.value_json) as unknown;
        const read = readDocument(s.key, doc);
        expect(read, `${sheet.name} ${s.key}`).not.toBeNull();
        expect(size(read), `${sheet.name} ${s.key}`).toBe(size(doc));
      }
  });
});
