// "Recently edited": the newest items of every module that declares recent items (documents,
// notes, workbooks, decks…); hidden while loading and when there is none. A failed list
// counts as empty. Choosing an item opens it on its module's page.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { moduleOf, modules } from "../../app/moduleContract";
import { useRoutes } from "../../app/routes";
import { ageOf, mergeRecent, type RecentItem } from "./homeRules";

const PER_MODULE = 3;

export async function loadRecent(): Promise<RecentItem[]> {
  const lists = await Promise.all(
    modules().flatMap((module) =>
      module.recent
        ? [
            module.recent(PER_MODULE).then(
              (entries) => entries.slice(0, PER_MODULE).map((entry) => ({ id: entry.target, module: entry.module, title: entry.title, updated_at: entry.updatedAt })),
              () => [],
            ),
          ]
        : [],
    ),
  );
  return mergeRecent(lists);
}

export function RecentPanel() {
  const { t } = useTranslation("home");
  const [items, setItems] = useState<RecentItem[] | null>(null);

  useEffect(() => {
    let live = true;
    void loadRecent().then((loaded) => live && setItems(loaded));
    return () => {
      live = false;
    };
  }, []);

  if (!items || items.length === 0) return null;
  const now = Date.now();
  return (
    <section aria-labelledby="home-recent" data-testid="home-recent" className="rounded-xl border border-line bg-panel p-4">
      <h2 id="home-recent" className="mb-2 font-semibold">
        {t("recent.title")}
      </h2>
      <ul className="flex flex-col gap-1">
        {items.map((item) => {
          const Icon = moduleOf(item.module)?.nav.icon;
          const age = ageOf(item.updated_at, now);
          return (
            <li key={`${item.module}:${item.id}`}>
              <button
                type="button"
                data-testid={`recent-${item.module}`}
                onClick={() => useRoutes.getState().navigateDeep(item.module, item.id)}
                className="flex w-full items-center gap-2 rounded-md px-2 py-1 text-left text-sm hover:bg-page"
              >
                {Icon && <Icon className="h-4 w-4 text-muted" />}
                <span className="flex-1 truncate">{item.title || t("recent.untitled")}</span>
                <span className="text-xs text-muted">{age.unit === "justNow" ? t("recent.justNow") : t(`recent.${age.unit}`, { count: age.count })}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
