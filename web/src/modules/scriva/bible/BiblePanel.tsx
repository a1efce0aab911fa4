// The living bible beside the open document: entities and their facts, the timeline, and
// the coherence check. The selected tab outlives closing the panel; a tab's data does not.
import { useTranslation } from "react-i18next";
import { X } from "lucide-react";
import { Button } from "../../../ui/controls";
import type { Entity } from "./api";
import { CoherenceTab } from "./CoherenceTab";
import { EntitiesTab } from "./EntitiesTab";
import { TimelineTab } from "./TimelineTab";

export type BibleTab = "entities" | "timeline" | "contradictions";
const TABS: readonly BibleTab[] = ["entities", "timeline", "contradictions"];

export interface BiblePanelProps {
  readonly documentId: string | null;
  readonly tab: BibleTab;
  onTab(tab: BibleTab): void;
  onClose(): void;
  onEditEntity(entity: Entity): void;
  /** Changes when an entity was edited or deleted elsewhere: the entities tab loads again. */
  readonly entitiesVersion: number;
}

export function BiblePanel({ documentId, tab, onTab, onClose, onEditEntity, entitiesVersion }: BiblePanelProps) {
  const { t } = useTranslation("scriva");
  return (
    <aside aria-label={t("bible.panel.ariaLabel")} className="flex w-80 shrink-0 flex-col border-l border-line bg-panel" data-testid="bible-panel">
      <header className="flex items-center gap-1 border-b border-line px-3 py-2">
        <h2 className="flex-1 font-semibold">{t("bible.panel.title")}</h2>
        <Button variant="ghost" aria-label={t("bible.panel.closeAriaLabel")} onClick={onClose}>
          <X className="h-4 w-4" />
        </Button>
      </header>
      <div role="tablist" className="flex border-b border-line">
        {TABS.map((choice) => (
          <button key={choice} role="tab" type="button" aria-selected={tab === choice} onClick={() => onTab(choice)} className={`flex-1 px-2 py-1 text-sm ${tab === choice ? "border-b-2 border-accent font-medium" : "text-muted"}`}>
            {t(`bible.tabs.${choice}`)}
          </button>
        ))}
      </div>
      <div role="tabpanel" className="flex-1 overflow-auto p-3">
        {documentId === null ? (
          <p>{t("bible.panel.noDocument")}</p>
        ) : tab === "entities" ? (
          <EntitiesTab key={entitiesVersion} documentId={documentId} onEditEntity={onEditEntity} />
        ) : tab === "timeline" ? (
          <TimelineTab documentId={documentId} />
        ) : (
          <CoherenceTab documentId={documentId} />
        )}
      </div>
    </aside>
  );
}
