// "Chercher dans le texte": searched 250 ms after the last keystroke, page after page, with
// the counter, previous and next, and highlighting every result at once.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import type { TFunction } from "i18next";
import { ChevronDown, ChevronUp, Highlighter } from "lucide-react";
import { sanitizeAddition } from "../model/additions";
import type { PdfAddition } from "../model/types";
import { MAX_RESULTS, findInItems, fold } from "../engine/search";
import { change, pageState, requestScroll, setPageState, usePdfPage, type SearchHit } from "../store";
import { correctedItems } from "./pageTools";
import { IconButton } from "./widgets";

export const SEARCH_FIELD_ID = "pdf-search";

async function searchDocument(query: string): Promise<SearchHit[]> {
  const { doc } = pageState();
  const hits: SearchHit[] = [];
  for (const page of doc?.pages ?? []) {
    const source = page.sourceId ? doc!.sources.get(page.sourceId) : undefined;
    if (!source) continue;
    for (const rects of findInItems(await correctedItems(page, source), query)) {
      hits.push({ pageId: page.id, rects });
      if (hits.length >= MAX_RESULTS) return hits;
    }
  }
  return hits;
}

function go(step: number) {
  const search = pageState().search;
  if (!search || search.results.length === 0) return;
  const current = (search.current + step + search.results.length) % search.results.length;
  setPageState({ search: { ...search, current } });
  requestScroll(search.results[current].pageId);
}

function highlightAll(t: TFunction) {
  const search = pageState().search;
  if (!search || search.results.length === 0) return;
  change((doc) => ({
    ...doc,
    pages: doc.pages.map((page) => {
      const boxes = search.results
        .filter((hit) => hit.pageId === page.id)
        .flatMap((hit) => hit.rects.map((r) => sanitizeAddition({ kind: "highlight", ...r, color: "#ffe600" })))
        .filter((a): a is PdfAddition => a !== null);
      return boxes.length === 0 ? page : { ...page, additions: [...page.additions, ...boxes].slice(0, 2000) };
    }),
  }));
  toast.success(t("search.highlighted", { count: search.results.length }));
}

export function SearchBox() {
  const { t } = useTranslation("pdf");
  const [query, setQuery] = useState("");
  const search = usePdfPage((s) => s.search);
  const serial = useRef(0);

  useEffect(() => {
    const folded = fold(query.trim());
    const mine = ++serial.current;
    if (folded.length < 2) return void setPageState({ search: null });
    setPageState({ search: { results: [], current: 0, pending: true, query } });
    const timer = setTimeout(() => {
      searchDocument(folded).then(
        (results) => {
          if (mine !== serial.current) return;
          setPageState({ search: { results, current: 0, pending: false, query } });
          if (results[0]) requestScroll(results[0].pageId);
        },
        () => mine === serial.current && (setPageState({ search: null }), toast.error(t("errors.failed"))),
      );
    }, 250);
    return () => clearTimeout(timer);
  }, [query, t]);

  const counter = !search ? "" : search.pending ? "…" : search.results.length === 0 ? t("search.none") : `${search.current + 1} / ${search.results.length}`;
  return (
    <span className="flex items-center gap-1">
      <input
        id={SEARCH_FIELD_ID}
        type="search"
        aria-label={t("search.label")}
        placeholder={t("search.label")}
        maxLength={200}
        className="w-56 rounded border border-line bg-transparent px-2 py-1 text-sm"
        value={query}
        onChange={(event) => setQuery(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") go(event.shiftKey ? -1 : 1);
          else if (event.key === "Escape") setQuery("");
          else return;
          event.preventDefault();
        }}
      />
      <span className="min-w-12 text-xs text-muted" data-testid="pdf-search-count" aria-live="polite">{counter}</span>
      <IconButton label={t("search.previous")} icon={<ChevronUp size={16} />} onClick={() => go(-1)} disabled={!search?.results.length} />
      <IconButton label={t("search.next")} icon={<ChevronDown size={16} />} onClick={() => go(1)} disabled={!search?.results.length} />
      <IconButton label={t("search.highlightAll")} icon={<Highlighter size={16} />} onClick={() => highlightAll(t)} disabled={!search?.results.length} />
    </span>
  );
}

/** The search results of one page, the current one orange. */
export function SearchMarks({ pageId, scale }: { pageId: string; scale: number }) {
  const search = usePdfPage((s) => s.search);
  if (!search) return null;
  return (
    <>
      {search.results.map((hit, i) =>
        hit.pageId !== pageId
          ? null
          : hit.rects.map((r, k) => (
              <div
                key={`${i}-${k}`}
                className="pointer-events-none absolute"
                data-testid="pdf-search-hit"
                style={{ left: r.x * scale, top: r.y * scale, width: r.w * scale, height: r.h * scale, background: i === search.current ? "#f97316" : "#facc15", opacity: 0.45 }}
              />
            )),
      )}
    </>
  );
}
