// The frame's global search dialog (Ctrl or Cmd, Shift and F): a query searched 250 ms after
// the last keystroke in every module that offers a search, results grouped by module, one
// filter chip per module, and a chosen result opened on its item.
import { useEffect, useMemo, useState } from "react";
import { Dialog } from "radix-ui";
import { useTranslation } from "react-i18next";
import { useOverlays } from "../overlays";
import { useRoutes } from "../routes";
import type { Route } from "../routes";
import type { SearchHit } from "../moduleContract";
import { declaredSearches, searchEverywhere, SEARCH_DELAY_MS, SEARCH_MIN_LENGTH, toggleFilter, visibleGroups, type SearchGroup } from "./globalSearch";

export function GlobalSearchDialog() {
  const open = useOverlays((s) => s.open === "globalSearch");
  if (!open) return null;
  return <SearchBody close={() => useOverlays.getState().close()} />;
}

function SearchBody({ close }: { close(): void }) {
  const { t, i18n } = useTranslation("commandPalette");
  const [query, setQuery] = useState("");
  const sources = useMemo(declaredSearches, []);
  // null while no search has answered for the query shown.
  const [groups, setGroups] = useState<SearchGroup[] | null>(null);
  const [enabled, setEnabled] = useState<ReadonlySet<Route>>(() => new Set(sources.map((source) => source.module)));
  const trimmed = query.trim();
  const locale = i18n.language ?? "fr";

  useEffect(() => {
    setGroups(null);
    if (trimmed.length < SEARCH_MIN_LENGTH) return;
    let live = true;
    const timer = setTimeout(() => void searchEverywhere(trimmed, locale, sources).then((found) => live && setGroups(found)), SEARCH_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [trimmed, locale, sources]);

  const choose = (result: SearchHit) => {
    close();
    useRoutes.getState().navigateDeep(result.module, result.target);
  };

  const shown = visibleGroups(groups ?? [], enabled);
  return (
    <Dialog.Root open onOpenChange={(next) => (next ? undefined : close())}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          data-testid="global-search"
          aria-describedby={undefined}
          className="fixed top-16 left-1/2 z-50 flex max-h-[80vh] w-[40rem] max-w-[92vw] -translate-x-1/2 flex-col gap-3 rounded-xl border border-line bg-panel p-4 font-ui text-ink shadow-xl"
        >
          <Dialog.Title className="text-lg font-semibold">{t("search.title")}</Dialog.Title>
          <input
            autoFocus
            aria-label={t("search.placeholder")}
            placeholder={t("search.placeholder")}
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            className="rounded-md border border-line bg-page px-3 py-2 outline-none focus:border-accent"
          />
          <div className="flex flex-wrap gap-1" role="group" aria-label={t("search.filters")}>
            {sources.map(({ module, labelKey }) => (
              <button
                key={module}
                type="button"
                aria-pressed={enabled.has(module)}
                onClick={() => setEnabled((current) => toggleFilter(current, module))}
                className={`rounded-full border px-3 py-0.5 text-xs ${enabled.has(module) ? "border-accent bg-accent text-accent-ink" : "border-line"}`}
              >
                {t(labelKey)}
              </button>
            ))}
          </div>
          <div className="min-h-0 overflow-auto">
            {trimmed.length < SEARCH_MIN_LENGTH ? (
              <p className="text-sm text-muted">{t("search.hint")}</p>
            ) : groups !== null && shown.length === 0 ? (
              <p className="text-sm text-muted" data-testid="search-empty">
                {t("search.empty")}
              </p>
            ) : (
              shown.map((group) => (
                <section key={group.module} data-testid={`search-group-${group.module}`} className="mb-3">
                  <h3 className="mb-1 text-xs font-semibold text-muted uppercase">{t(sources.find((source) => source.module === group.module)?.labelKey ?? group.module)}</h3>
                  <ul>
                    {group.results.map((result) => (
                      <li key={`${result.module}:${result.target}`}>
                        <button type="button" onClick={() => choose(result)} className="flex w-full flex-col items-start rounded-md px-2 py-1 text-left hover:bg-page">
                          <span className="text-sm">{result.title}</span>
                          {result.detail && <span className="text-xs text-muted">{result.detail}</span>}
                        </button>
                      </li>
                    ))}
                  </ul>
                </section>
              ))
            )}
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
