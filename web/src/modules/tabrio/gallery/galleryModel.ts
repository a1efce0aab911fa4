// What the template gallery shows: the category chips, the templates a search finds (accents
// and letter case ignored), featured ones first, and the name it proposes for a new workbook.
import type { TemplateCategory, TemplateSummary } from "../api";

export const CATEGORY_ORDER: readonly TemplateCategory[] = ["finance", "personal", "productivity", "business", "study", "science"];

export type CategoryChoice = "all" | TemplateCategory;

export interface Chip {
  readonly category: CategoryChoice;
  readonly count: number;
}

/** "Tous" with the total, then each category present, in display order. */
export function chipsOf(templates: readonly TemplateSummary[]): Chip[] {
  const chips: Chip[] = [{ category: "all", count: templates.length }];
  for (const category of CATEGORY_ORDER) {
    const count = templates.filter((t) => t.category === category).length;
    if (count > 0) chips.push({ category, count });
  }
  return chips;
}

const fold = (text: string) =>
  text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();

export function matchesSearch(template: TemplateSummary, search: string): boolean {
  const trimmed = search.trim();
  if (trimmed === "") return true;
  const haystack = fold([template.name_fr, template.name_en, template.description_fr, template.description_en].join(" "));
  return fold(trimmed)
    .split(/\s+/)
    .filter((w) => w !== "")
    .every((w) => haystack.includes(w));
}

export type GalleryView =
  | { readonly layout: "sections"; readonly featured: TemplateSummary[]; readonly others: TemplateSummary[] }
  | { readonly layout: "grid"; readonly cards: TemplateSummary[] };

/** Sections ("À la une", then the rest) for "Tous" without search; else one grid, featured first. */
export function galleryView(templates: readonly TemplateSummary[], category: CategoryChoice, search: string): GalleryView {
  const shown = templates.filter((t) => (category === "all" || t.category === category) && matchesSearch(t, search));
  const featured = shown.filter((t) => t.featured);
  const others = shown.filter((t) => !t.featured);
  if (category === "all" && search.trim() === "") return { layout: "sections", featured, others };
  return { layout: "grid", cards: [...featured, ...others] };
}

export const templateName = (t: TemplateSummary, language: string) => (language.startsWith("en") ? t.name_en : t.name_fr);
export const templateDescription = (t: TemplateSummary, language: string) => (language.startsWith("en") ? t.description_en : t.description_fr);

/** The template's name, " - " and today's date as the user's calendar shows it. */
export function defaultWorkbookName(t: TemplateSummary, language: string, now: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${templateName(t, language)} - ${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}
