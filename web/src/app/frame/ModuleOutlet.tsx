// The page of the current route, loaded on demand, inside an error boundary that records
// what broke, offers a retry and starts afresh when the route changes.
import { Component, lazy, Suspense, type ComponentType, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { recordError } from "../errorRing";
import type { Route } from "../routes";
import { Button } from "../../ui/controls";

type PageModule = { default: ComponentType<{ route: Route }> };

const placeholder = () => import("../../modules/ModuleNamePage");

/** Routes with a page to show; the mail route has none in the frame and shows the home page. */
type PageRoute = Exclude<Route, "postiva">;

/** Loaders of the pages; a module whose page is not written yet shows its name. */
const PAGE_LOADERS: Readonly<Record<PageRoute, () => Promise<PageModule>>> = {
  home: placeholder,
  bi: placeholder,
  pdf: () => import("../../modules/pdf/PdfPage"),
  foldane: () => import("../../modules/foldane/FoldanePage"),
  kalora: placeholder,
  mindra: placeholder,
  scriva: () => import("../../modules/scriva/ScrivaPage"),
  tabrio: () => import("../../modules/tabrio/TabrioPage"),
  "plan-action": () => import("../../modules/plan-action/PlanActionPage"),
  deckaro: () => import("../../modules/deckaro/DeckaroPage"),
  notella: placeholder,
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

class ModuleBoundary extends Component<{ children: ReactNode; fallback(retry: () => void): ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  componentDidCatch(error: unknown) {
    recordError(error, "module");
  }
  render() {
    return this.state.failed ? this.props.fallback(() => this.setState({ failed: false })) : this.props.children;
  }
}

export function ModuleOutlet({ route }: { route: Route }) {
  const { t } = useTranslation("common");
  const shown = pageRouteFor(route);
  const Page = pageFor(shown);
  return (
    <ModuleBoundary
      key={route}
      fallback={(retry) => (
        <div role="alert" className="m-8 flex flex-col items-start gap-3">
          <p>{t("errorPanel.title")}</p>
          <Button onClick={retry}>{t("errorPanel.retry")}</Button>
        </div>
      )}
    >
      <Suspense fallback={<p className="m-8 text-muted">{t(route === "scriva" ? "loading.editor" : "loading.default")}</p>}>
        <Page route={shown} />
      </Suspense>
    </ModuleBoundary>
  );
}
