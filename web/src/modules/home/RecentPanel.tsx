// "Recently edited": the newest documents, notes and workbooks; hidden while loading and
// when there is none. A failed list counts as empty.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { FileText, NotebookPen, Sheet } from "lucide-react";
import { useRoutes } from "../../app/routes";
import { listDocumentHeads } from "../scriva/api";
import { listNotes } from "../notella/api";
import { listSpreadsheets } from "../tabrio/api";
import { ageOf, mergeRecent, type RecentItem } from "./homeRules";

const PER_MODULE = 3;
const ICONS = { scriva: FileText, notella: NotebookPen, tabrio: Sheet } as const;

const firstThree = async (read: () => Promise<readonly RecentItem[]>) => {
  try {
    return (await read()).slice(0, PER_MODULE);
  } catch {
    return [];
  }
};

export async function loadRecent(): Promise<RecentItem[]> {
  const lists = await Promise.all([
    firstThree(async () => (await listDocumentHeads()).map((d) => ({ id: d.id, module: "scriva", title: d.title, updated_at: d.updated_at }) as const)),
    firstThree(async () => (await listNotes()).map((n) => ({ id: n.id, module: "notella", title: n.title, updated_at: n.updated_at }) as const)),
    firstThree(async () => (await listSpreadsheets()).map((s) => ({ id: s.id, module: "tabrio", title: s.name, updated_at: s.updated_at }) as const)),
  ]);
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
          const Icon = ICONS[item.module];
          const age = ageOf(item.updated_at, now);
          return (
            <li key={`${item.module}:${item.id}`}>
              <button
                type="button"
                onClick={() => useRoutes.getState().navigateDeep(item.module, item.id)}
                className="flex w-full items-center gap-2 rounded-md px-2 py-1 text-left text-sm hover:bg-page"
              >
                <Icon className="h-4 w-4 text-muted" />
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
