// What a result holds, in words: how many rows came back and how long it took, or, when rows
// were left out, why (the row cap of the run, or the size limit of one answer).
import { useTranslation } from "react-i18next";
import type { BiQueryResult } from "../api";

export type RowNote = { readonly key: "rows" | "cappedRows" | "cappedSize"; readonly count: number; readonly cap: number; readonly ms: number };

export function rowNote(result: BiQueryResult, maxRows: number): RowNote {
  const base = { count: result.row_count, cap: maxRows, ms: result.duration_ms };
  if (!result.truncated) return { key: "rows", ...base };
  return { key: result.row_count >= maxRows ? "cappedRows" : "cappedSize", ...base };
}

export function RowCapNote({ result, maxRows, compact = false }: { result: BiQueryResult; maxRows: number; compact?: boolean }) {
  const { t, i18n } = useTranslation("bi");
  const note = rowNote(result, maxRows);
  const number = (n: number) => new Intl.NumberFormat(i18n.language === "en" ? "en-US" : "fr-FR").format(n);
  return (
    <p data-testid="bi-row-note" data-truncated={result.truncated} className={`text-xs ${note.key === "rows" ? "text-muted" : "text-ink"} ${compact ? "" : "py-1"}`}>
      {t(`result.${note.key}`, { count: note.count, shown: number(note.count), cap: number(note.cap), ms: number(note.ms) })}
    </p>
  );
}
