// The path of the folder shown, each ancestor a link, each coloured folder with its dot.
import { Fragment } from "react";
import { useTranslation } from "react-i18next";
import { breadcrumbOf } from "../rules/paths";
import { navigate, useFoldane } from "../store";
import { useShade } from "./shades";

export function Breadcrumb() {
  const { t } = useTranslation("foldane");
  const path = useFoldane((s) => s.listing?.canonical_path ?? s.current);
  const colors = useFoldane((s) => s.colors);
  const shade = useShade();
  if (!path) return null;
  const segments = breadcrumbOf(path);
  return (
    <nav aria-label={t("breadcrumb")} className="flex min-w-0 flex-1 flex-wrap items-center gap-1 text-sm">
      {segments.map((segment, index) => {
        const dot = shade(colors[segment.path]);
        const last = index === segments.length - 1;
        return (
          <Fragment key={segment.path}>
            {index > 0 && <span className="text-muted">›</span>}
            {dot && <span aria-hidden className="h-2 w-2 rounded-full" style={{ background: dot }} />}
            {last ? (
              <span aria-current="page" className="font-semibold">
                {segment.label}
              </span>
            ) : (
              <button type="button" className="hover:underline" onClick={() => navigate(segment.path)}>
                {segment.label}
              </button>
            )}
          </Fragment>
        );
      })}
    </nav>
  );
}
