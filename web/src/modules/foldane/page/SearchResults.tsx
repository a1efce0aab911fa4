// The hits of the index search, in place of the listing while the search is open.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { File, Folder } from "lucide-react";
import type { SearchHit } from "../api";
import { formatMtime, formatSize, splitHighlight } from "../rules/format";
import { openHit, useFoldane } from "../store";
import { VirtualRows } from "./VirtualRows";

export function SearchResults() {
  const { t } = useTranslation("foldane");
  const { query, results, searching } = useFoldane();
  const [selected, setSelected] = useState<string | null>(null);
  const trimmed = query.trim();
  const shownQuery = searching ? `${trimmed}${t("searchResults.running")}` : trimmed;
  const summary = trimmed === "" ? t("searchResults.typeQuery") : results.length === 0 ? t("searchResults.noResultsForQuery", { query: shownQuery }) : t("searchResults.summary", { count: results.length, query: shownQuery });
  return (
    <section aria-label={t("searchResults.label")} className="flex min-h-0 flex-1 flex-col" data-testid="search-results">
      <p className="border-b border-line px-3 py-2 text-sm text-muted">{summary}</p>
      {results.length === 0 ? (
        <p className="p-4 text-sm text-muted">{trimmed === "" ? t("searchResults.idle") : t("searchResults.nothing")}</p>
      ) : (
        <VirtualRows
          items={results}
          rowHeight={48}
          row={(hit: SearchHit) => (
            <div
              data-testid="search-hit"
              aria-selected={selected === hit.canonical_path}
              className="grid h-full grid-cols-[1fr_10rem_6rem] items-center px-3 text-sm hover:bg-page aria-selected:bg-accent/15"
              onClick={() => setSelected(hit.canonical_path)}
              onDoubleClick={() => openHit(hit)}
            >
              <span className="flex min-w-0 items-center gap-2">
                {hit.item_type === "folder" ? <Folder className="h-4 w-4 shrink-0" /> : <File className="h-4 w-4 shrink-0" />}
                <span className="flex min-w-0 flex-col">
                  <span className="truncate">
                    {splitHighlight(hit.name_highlighted).map((piece, index) =>
                      piece.marked ? (
                        <mark key={index} className="bg-transparent font-bold text-accent">
                          {piece.text}
                        </mark>
                      ) : (
                        <span key={index}>{piece.text}</span>
                      ),
                    )}
                  </span>
                  {hit.item_type === "file" && <span className="truncate text-xs text-muted">{hit.parent_path}</span>}
                </span>
              </span>
              <span className="text-muted">{formatMtime(hit.mtime)}</span>
              <span className="text-muted">{hit.item_type === "file" ? formatSize(hit.size) : "—"}</span>
            </div>
          )}
        />
      )}
    </section>
  );
}
