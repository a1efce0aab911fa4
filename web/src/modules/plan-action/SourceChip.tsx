// The chip of the source an action shows: its label cut to 28 characters, struck through
// once the artefact is gone; a live source of a known module opens it.
import { useTranslation } from "react-i18next";
import { Link2 } from "lucide-react";
import { openingOf } from "../../app/moduleContract";
import { useRoutes } from "../../app/routes";
import { chipLabel, shownSource } from "./linkRules";
import type { ActionSource } from "./api";

export function SourceChip({ sources, onOpen }: { sources: readonly ActionSource[]; onOpen?: () => void }) {
  const { t } = useTranslation(["plan-action", "shell"]);
  const shown = shownSource(sources);
  if (!shown) return null;
  const { source, removed } = shown;
  const opening = openingOf(source.source_type, source.source_deep_link);
  const route = opening?.route;
  const title = removed ? t("source.removed") : route ? `${t(`shell:routes.${route}`)} — ${source.source_label}` : source.source_label;
  const open = () => {
    onOpen?.();
    if (opening) useRoutes.getState().navigateDeep(opening.route, opening.target);
  };
  return (
    <span className="inline-flex items-center gap-1 text-xs" data-testid="source-chip">
      <button
        type="button"
        title={title}
        disabled={removed || !route}
        onClick={open}
        className={`inline-flex items-center gap-1 rounded border border-line px-1.5 ${removed ? "text-muted line-through" : ""}`}
      >
        <Link2 size={11} />
        {chipLabel(source.source_label)}
      </button>
      {sources.length > 1 && <span className="text-muted">+{sources.length - 1}</span>}
    </span>
  );
}
