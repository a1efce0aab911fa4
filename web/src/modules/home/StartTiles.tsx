// Tiles to start a document, a workbook, a presentation or a PDF, blank or from a template;
// a wide tile to open a file; and every module grouped by theme.
import { useTranslation } from "react-i18next";
import { FileText, FileType, FolderOpen, Presentation, Sheet } from "lucide-react";
import { moduleOf } from "../../app/moduleContract";
import { useRoutes, type Route } from "../../app/routes";
import { OPEN_FILE_EVENT } from "../../app/openedFiles";
import { Button } from "../../ui/controls";

const TILES = [
  { route: "scriva", label: "start.document", icon: FileText },
  { route: "tabrio", label: "start.workbook", icon: Sheet },
  { route: "deckaro", label: "start.presentation", icon: Presentation },
] as const;

/** Every module grouped by theme; a module without a page is left out until it has one. */
export const APP_GROUPS: readonly { readonly group: string; readonly routes: readonly Route[] }[] = [
  { group: "office", routes: ["scriva", "tabrio", "deckaro", "pdf"] },
  { group: "organize", routes: ["notella", "kalora", "plan-action", "foldane"] },
  { group: "data", routes: ["bi", "mindra"] },
];

const opens = (route: Route, intent: "new" | "templates") => moduleOf(route)?.page?.intents.includes(intent) ?? false;

export function StartTiles() {
  const { t } = useTranslation("home");
  const { navigate, navigateDeep } = useRoutes.getState();
  return (
    <section aria-labelledby="home-start" data-testid="home-start" className="flex flex-col gap-3">
      <h2 id="home-start" className="font-semibold">
        {t("start.title")}
      </h2>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        {TILES.map(({ route, label, icon: Icon }) => (
          <div key={route} className="flex flex-col gap-2 rounded-xl border border-line bg-panel p-3">
            <span className="flex items-center gap-2 font-medium">
              <Icon className="h-5 w-5" />
              {t(label)}
            </span>
            {/* Only what the module's page opens: a module without templates offers none. */}
            <div className="flex gap-1">
              {opens(route, "new") && (
                <Button variant="secondary" data-testid={`start-${route}-blank`} onClick={() => navigateDeep(route, "intent:new")}>
                  {t("start.blank")}
                </Button>
              )}
              {opens(route, "templates") && (
                <Button variant="ghost" data-testid={`start-${route}-template`} onClick={() => navigateDeep(route, "intent:templates")}>
                  {t("start.fromTemplate")}
                </Button>
              )}
            </div>
          </div>
        ))}
        <div className="flex flex-col gap-2 rounded-xl border border-line bg-panel p-3">
          <span className="flex items-center gap-2 font-medium">
            <FileType className="h-5 w-5" />
            {t("start.pdf")}
          </span>
          <div className="flex gap-1">
            <Button variant="secondary" onClick={() => navigateDeep("pdf", "intent:new")}>
              {t("start.blankPage")}
            </Button>
            <Button variant="ghost" onClick={() => navigate("pdf")}>
              {t("start.pdfTools")}
            </Button>
          </div>
        </div>
      </div>
      <button
        type="button"
        onClick={() => window.dispatchEvent(new Event(OPEN_FILE_EVENT))}
        className="flex items-center gap-2 rounded-xl border border-dashed border-line bg-panel p-3 text-left hover:bg-page"
      >
        <FolderOpen className="h-5 w-5" />
        {t("start.open")}
      </button>
    </section>
  );
}

export function AllApps() {
  const { t } = useTranslation(["home", "shell"]);
  return (
    <section aria-labelledby="home-apps" data-testid="home-apps" className="flex flex-col gap-3">
      <h2 id="home-apps" className="font-semibold">
        {t("apps.title")}
      </h2>
      <div className="grid gap-3 md:grid-cols-3">
        {APP_GROUPS.map(({ group, routes }) => ({ group, routes: routes.filter((route) => moduleOf(route)?.page) }))
          .filter(({ routes }) => routes.length > 0)
          .map(({ group, routes }) => (
          <div key={group} className="rounded-xl border border-line bg-panel p-3">
            <h3 className="mb-2 text-xs font-semibold text-muted uppercase">{t(`apps.${group}`)}</h3>
            <ul className="flex flex-col gap-1">
              {routes.map((route) => (
                <li key={route}>
                  <button type="button" onClick={() => useRoutes.getState().navigate(route)} className="flex w-full flex-col rounded-md px-2 py-1 text-left hover:bg-page">
                    <span className="text-sm font-medium">{t(`shell:routes.${route}`)}</span>
                    <span className="text-xs text-muted">{t(`shell:descriptions.${route}`)}</span>
                  </button>
                </li>
              ))}
            </ul>
          </div>
        ))}
      </div>
    </section>
  );
}
