// The page's header: the search box, the view-mode buttons, the refresh and the preferences.
import { forwardRef } from "react";
import { useTranslation } from "react-i18next";
import { Clock, RefreshCw, Search, Settings, X } from "lucide-react";
import { closeSearch, openSearch, refresh, setQuery, setView, useFoldane } from "../store";

export const Header = forwardRef<HTMLInputElement, { spinning: boolean; recentsOpen: boolean; onRecents(): void; onPreferences(): void }>(function Header({ spinning, recentsOpen, onRecents, onPreferences }, searchBox) {
  const { t } = useTranslation("foldane");
  const { query, searchOpen, view } = useFoldane();
  return (
    <header className="flex items-center justify-between gap-3 border-b border-line px-4 py-2">
      <h1 className="text-lg font-semibold">{t("title")}</h1>
      <div className="flex items-center gap-2">
        <label className="flex w-72 items-center gap-2 rounded-md border border-line bg-panel px-2 py-1">
          <Search className="h-4 w-4 text-muted" />
          <input
            ref={searchBox}
            aria-label={t("search.label")}
            placeholder={t("search.placeholder")}
            className="flex-1 bg-transparent text-sm outline-none"
            value={query}
            onFocus={openSearch}
            onChange={(event) => setQuery(event.target.value)}
          />
          {searchOpen && (
            <button
              type="button"
              aria-label={t("search.close")}
              title={t("search.close")}
              onClick={() => {
                closeSearch();
                (document.activeElement as HTMLElement | null)?.blur();
              }}
            >
              <X className="h-4 w-4" />
            </button>
          )}
        </label>
        <div role="group" aria-label={t("view.label")} className="flex rounded-md border border-line">
          {(["tree", "flat"] as const).map((mode) => (
            <button key={mode} type="button" aria-pressed={view === mode} className="px-3 py-1 text-sm aria-pressed:bg-accent aria-pressed:text-accent-ink" onClick={() => setView(mode)}>
              {t(`view.${mode}`)}
            </button>
          ))}
        </div>
        <button type="button" aria-label={t("recents.button")} title={t("recents.button")} aria-pressed={recentsOpen} className="rounded p-2 hover:bg-page aria-pressed:bg-page" onClick={onRecents}>
          <Clock className="h-4 w-4" />
        </button>
        <button type="button" aria-label={t("refresh.label")} title={t("refresh.tooltip")} className="rounded p-2 hover:bg-page" onClick={refresh}>
          <RefreshCw className={`h-4 w-4 ${spinning ? "animate-spin" : ""}`} />
        </button>
        <button type="button" aria-label={t("preferences.title")} title={t("preferences.title")} className="rounded p-2 hover:bg-page" onClick={onPreferences}>
          <Settings className="h-4 w-4" />
        </button>
      </div>
    </header>
  );
});
