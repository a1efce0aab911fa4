// The page of the current route, loaded on demand, inside an error boundary that records
// what broke, offers a retry and starts afresh when the route changes.
import { Component, lazy, Suspense, type ComponentType, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { recordError } from "../errorRing";
import { REPORT_PROBLEM_EVENT } from "../palette/useFrameCommands";
import type { Route } from "../routes";
import { Button } from "../../ui/controls";

type PageModule = { default: ComponentType<{ route: Route }> };

const placeholder = () => import("../../modules/ModuleNamePage");

/** Routes with a page to show; the mail route has none in the frame and shows the home page. */
type PageRoute = Exclude<Route, "postiva">;

/** Loaders of the pages; a module whose page is not written yet shows its name. */
const PAGE_LOADERS: Readonly<Record<PageRoute, () => Promise<PageModule>>> = {
  home: () => import("../../modules/home/HomePage"),
  bi: () => import("../../modules/bi/BiPage"),
  pdf: () => import("../../modules/pdf/PdfPage"),
  foldane: () => import("../../modules/foldane/FoldanePage"),
  kalora: () => import("../../modules/kalora/KaloraPage"),
  mindra: () => import("../../modules/mindra/page/MindraPage"),
  scriva: () => import("../../modules/scriva/ScrivaPage"),
  tabrio: () => import("../../modules/tabrio/TabrioPage"),
  "plan-action": () => import("../../modules/plan-action/PlanActionPage"),
  deckaro: () => import("../../modules/deckaro/DeckaroPage"),
  notella: () => import("../../modules/notella/NotellaPage"),
};

/** The page a route shows: its module's own, or the home page for a route without one. */
export function pageRouteFor(route: Route): PageRoute {
  return route === "postiva" ? "home" : route;
}

const pages = new Map<Route, ComponentType<{ route: Route }>>();
function pageFor(route: PageRoute) {
  let page = pages.get(route);
  if (!page) pages.set(route, (page = lazy(PAGE_LOADERS[route])));
  return page;
}

class ModuleBoundary extends Component<{ children: ReactNode; fallback(retry: () => void, error: unknown): ReactNode }, { failed: boolean; error: unknown }> {
  state = { failed: false, error: null as unknown };
  static getDerivedStateFromError(error: unknown) {
    return { failed: true, error };
  }
  componentDidCatch(error: unknown) {
    recordError(error, "module");
  }
  render() {
    return this.state.failed ? this.props.fallback(() => this.setState({ failed: false, error: null }), this.state.error) : this.props.children;
  }
}

/** Opens the problem report with the error the panel shows. */
const reportError = (error: unknown) => window.dispatchEvent(new CustomEvent(REPORT_PROBLEM_EVENT, { detail: { error } }));

export function ModuleOutlet({ route }: { route: Route }) {
  const { t } = useTranslation("common");
  const shown = pageRouteFor(route);
  const Page = pageFor(shown);
  return (
    <ModuleBoundary
      key={route}
      fallback={(retry, error) => (
        <div role="alert" className="m-8 flex flex-col items-start gap-3">
          <p>{t("errorPanel.title")}</p>
          <div className="flex gap-2">
            <Button onClick={retry}>{t("errorPanel.retry")}</Button>
            <Button variant="secondary" onClick={() => reportError(error)}>
              {t("errorPanel.report")}
            </Button>
          </div>
        </div>
      )}
    >
      <Suspense fallback={<p className="m-8 text-muted">{t(route === "scriva" ? "loading.editor" : "loading.default")}</p>}>
        <Page route={shown} />
      </Suspense>
    </ModuleBoundary>
  );
}
