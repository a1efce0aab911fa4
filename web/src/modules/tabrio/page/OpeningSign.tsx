// The busy sign of a workbook being opened: alone while nothing of it can be drawn yet, and
// over its frame or its first screen while the rest of its cells are read.
import { useTranslation } from "react-i18next";

export function OpeningSign({ className }: { readonly className: string }) {
  const { t } = useTranslation("tabrio");
  return (
    <div role="status" aria-busy="true" className={`flex items-center gap-3 text-muted ${className}`} data-testid="tabrio-opening">
      <span className="h-4 w-4 animate-spin rounded-full border-2 border-accent border-t-transparent" />
      {t("page.loading")}
    </div>
  );
}

/** The sign over a workbook drawn before all of its cells are in. */
export function StillOpeningSign() {
  return <OpeningSign className="fixed bottom-10 left-1/2 z-50 -translate-x-1/2 rounded-full border border-line bg-page px-4 py-2 shadow-md" />;
}
