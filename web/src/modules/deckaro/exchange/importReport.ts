// What an import took over and what it left out, for the deck list's notice.
export interface ImportReport {
  slides: number;
  texts: number;
  shapes: number;
  images: number;
  lines: number;
  tables: number;
  skipped: { tables: number; charts: number; media: number; images: number; other: number };
}

export const emptyReport = (): ImportReport => ({ slides: 0, texts: 0, shapes: 0, images: 0, lines: 0, tables: 0, skipped: { tables: 0, charts: 0, media: 0, images: 0, other: 0 } });

export const MAX_IMPORT_BYTES = 150 * 1024 * 1024;
export const TOO_LARGE = "Fichier trop volumineux (150 Mo au maximum).";
export const NO_SLIDE = "Aucune diapositive lisible dans ce fichier.";
