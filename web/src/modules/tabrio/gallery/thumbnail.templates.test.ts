// Every shipped template's picture, computed from the registry as the listing sends it: no text
// may cross its box (a text is clipped to its cell, or to the empty neighbours it runs over),
// and what the templates show — charts, conditional colours, bars, ticks — appears.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { TemplatePreview } from "../api";
import { ThumbnailPicture } from "./TemplateThumbnail";
import { type Box, thumbnailLayout } from "./thumbnail";

interface RegistrySheet {
  name: string;
  color_id?: number;
  cells: TemplatePreview["sheet"]["cells"];
  metadata: TemplatePreview["sheet"]["metadata"];
  settings?: { key: string; value_json: string }[];
}
const registry = JSON.parse(readFileSync(join(__dirname, "../../../../../src/tabrio/templates/registry.json"), "utf8")) as { id: string; sheets: RegistrySheet[] }[];

const previewOf = (sheets: RegistrySheet[]): TemplatePreview => ({
  sheet: { name: sheets[0]!.name, color_id: sheets[0]!.color_id ?? null, cells: sheets[0]!.cells, metadata: sheets[0]!.metadata, settings: sheets[0]!.settings ?? [] },
  others: sheets.slice(1).map((s) => ({ name: s.name, cells: s.cells })),
});
const layouts = new Map(registry.map((t) => [t.id, thumbnailLayout(previewOf(t.sheets), "fr")]));
const overlaps = (a: Box, b: Box) => a.y < b.y + b.h && b.y < a.y + a.h && a.x < b.x + b.clipWidth && b.x < a.x + a.clipWidth;

describe("the templates' thumbnails", () => {
  it.each([...layouts])("%s keeps every text inside its box", (_, layout) => {
    const texts = layout.boxes.filter((b) => b.text !== "");
    expect(texts.length).toBeGreaterThan(0);
    for (const box of texts) {
      expect(box.clipWidth).toBeGreaterThanOrEqual(box.w);
      // a text that runs on covers no other box that shows a text or a check box
      for (const other of layout.boxes)
        if (other !== box && (other.text !== "" || other.checkbox) && other.y === box.y) expect(overlaps(box, { ...other, clipWidth: other.w }), `${box.text} over ${other.text}`).toBe(false);
    }
  });

  it.each([...layouts])("%s draws every text through a clip of its box", (_, layout) => {
    const svg = renderToStaticMarkup(createElement(ThumbnailPicture, { layout }));
    const clips = new Map([...svg.matchAll(/<clipPath id="([^"]+)"><rect x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)"/g)].map((m) => [m[1], m.slice(2).map(Number)]));
    const texts = [...svg.matchAll(/<text [^>]*>/g)].map((m) => m[0]).filter((t) => !t.includes('font-size="14"')); // chart titles sit in their panels
    expect(texts.length).toBe(layout.boxes.filter((b) => b.text !== "" && !b.checkbox).length);
    for (const t of texts) {
      const id = /clip-path="url\(#([^)]+)\)"/.exec(t)?.[1];
      expect(id && clips.has(id), t).toBe(true);
      // the clip starts inside the text's own cell and spans no more than the box allows
      const [x, y, w, h] = clips.get(id!)!;
      const box = layout.boxes.find((b) => b.x + 1 === x && b.y === y && b.h === h && b.text !== "");
      expect(box, t).toBeDefined();
      expect(w).toBe(Math.max(0, box!.clipWidth - 2));
    }
  });

  it("draws the floating charts, conditional colours, data bars and ticked boxes the first sheets carry", () => {
    const withCharts = registry.filter((t) => t.sheets[0]!.settings?.some((s) => s.key === "charts")).map((t) => t.id);
    expect(withCharts.length).toBeGreaterThanOrEqual(8);
    for (const id of withCharts) {
      const chart = layouts.get(id)!.charts[0];
      expect(chart, id).toBeDefined();
      expect(chart!.series.some((s) => s.values.some((v) => v !== 0)), id).toBe(true);
    }
    const loan = layouts.get("simulateur-emprunt")!;
    expect(loan.width).toBeGreaterThan(900);
    expect(loan.charts[0]!.x + loan.charts[0]!.w).toBeLessThanOrEqual(loan.width);
    const budget = layouts.get("budget-personnel")!;
    expect(budget.boxes.some((b) => b.bar && b.bar.ratio > 0)).toBe(true);
    expect(budget.boxes.find((b) => b.text === "Dépassé")?.fill).toBe("#F8CBAD");
    expect(budget.charts[0]!.type).toBe("donut");
    expect(budget.charts[0]!.sliceColors[0]).toBe("#1f4e79");
    expect(layouts.get("suivi-habitudes")!.boxes.some((b) => b.checkbox?.checked)).toBe(true);
    expect(layouts.get("suivi-habitudes")!.boxes.some((b) => b.checkbox && !b.checkbox.checked)).toBe(true);
    const gantt = layouts.get("suivi-de-projet")!;
    expect(gantt.boxes.filter((b) => b.fill === "#5B9BD5").length).toBeGreaterThan(3);
    expect(gantt.boxes.some((b) => b.text.startsWith("▼"))).toBe(true);
    // the spilled list of the five biggest expenses shows beyond its formula cell (in a taller picture)
    const tall = thumbnailLayout(previewOf(registry.find((t) => t.id === "budget-personnel")!.sheets), "fr", 1000, 1);
    expect(tall.boxes.filter((b) => b.text === "Supermarché")).toHaveLength(3);
  });
});
