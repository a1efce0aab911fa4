// The page of the current route, loaded on demand, inside an error boundary that records
// what broke, offers a retry and starts afresh when the route changes.
import { Component, lazy, Suspense, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { recordError } from "../errorRing";
import { moduleOf, type ModulePage, type PageComponent } from "../moduleContract";
import { REPORT_PROBLEM_EVENT } from "../palette/useFrameCommands";
import type { Route } from "../routes";
import { Button } from "../../ui/controls";
import { loadedPage, loadPage } from "./preload";

/** The page a route shows: its module's own, or the home page for a route without one. */
export function pageRouteFor(route: Route): Route {
  return moduleOf(route)?.page ? route : "home";
}

// One component per route for the program's life, so a page is never remounted by a change
// of component: its code itself when it was loaded beforehand (no suspension, no loading
// line), else a lazy one.
const pages = new Map<Route, PageComponent>();
function pageFor(route: Route, page: ModulePage) {
  let shown = pages.get(route);
  if (!shown) pages.set(route, (shown = loadedPage(route) ?? lazy(() => loadPage(route, page))));
  return shown;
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
  const declared = moduleOf(shown)?.page;
  if (!declared) return null;
  const Page = pageFor(shown, declared);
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
      <Suspense fallback={<p className="m-8 text-muted" data-page-loading="">{t(route === "scriva" ? "loading.editor" : "loading.default")}</p>}>
        <Page route={shown} />
      </Suspense>
    </ModuleBoundary>
  );
}
