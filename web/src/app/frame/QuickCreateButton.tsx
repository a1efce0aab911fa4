// The floating create button, on the routes whose page answers it with its create dialog.
import { Plus } from "lucide-react";
import { useTranslation } from "react-i18next";
import { moduleOf, QUICK_CREATE_EVENT } from "../moduleContract";
import type { Route } from "../routes";

export function QuickCreateButton({ route }: { route: Route }) {
  const { t } = useTranslation("shell");
  const module = moduleOf(route);
  if (!module?.page?.quickCreate) return null;
  const title = t("quickCreate", { module: t(module.nav.labelKey) });
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      data-testid="quick-create"
      className="fixed right-6 bottom-6 z-30 flex h-12 w-12 items-center justify-center rounded-full bg-accent text-accent-ink shadow-lg hover:opacity-90 focus-visible:outline-2 focus-visible:outline-offset-2"
      onClick={() => window.dispatchEvent(new Event(QUICK_CREATE_EVENT))}
    >
      <Plus className="h-6 w-6" aria-hidden />
    </button>
  );
}
