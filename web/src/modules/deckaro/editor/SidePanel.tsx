// The side panel's tabs: the selected objects ("Objet") and the deck's layers ("Calques").
import type { EditorView } from "prosemirror-view";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { DeckDocument, Slide, SlideElement } from "../model/types";
import { LayersPanel } from "./panel/LayersPanel";
import { ObjectPanel } from "./panel/ObjectPanel";

export interface SidePanelProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly selected: readonly SlideElement[];
  readonly textView: EditorView | null;
  readonly layerId: string;
  onChange(deck: DeckDocument): void;
  /** A change worked out on the deck as it is when it lands (after a read). */
  onUpdate(edit: (deck: DeckDocument) => DeckDocument): void;
  onSelect(ids: readonly string[]): void;
  onLayer(id: string): void;
  onMessage(text: string): void;
}

const TABS = ["object", "layers"] as const;

export function SidePanel(p: SidePanelProps) {
  const { t } = useTranslation("deckaro");
  const [tab, setTab] = useState<(typeof TABS)[number]>("object");
  return (
    <aside className="flex w-64 shrink-0 flex-col overflow-y-auto border-l border-line" aria-label={t("panel.title")}>
      <div role="tablist" className="flex border-b border-line">
        {TABS.map((k) => (
          <button key={k} type="button" role="tab" aria-selected={tab === k} className="flex-1 px-2 py-1 text-sm aria-selected:font-semibold aria-selected:text-accent" onClick={() => setTab(k)}>
            {t(`panel.tabs.${k}`)}
          </button>
        ))}
      </div>
      <div role="tabpanel" className="p-2">
        {tab === "object" ? (
          <ObjectPanel deck={p.deck} slide={p.slide} selected={p.selected} textView={p.textView} onChange={p.onChange} onUpdate={p.onUpdate} onSelect={p.onSelect} onMessage={p.onMessage} />
        ) : (
          <LayersPanel deck={p.deck} slide={p.slide} currentId={p.layerId} onChange={p.onChange} onCurrent={p.onLayer} onSelect={p.onSelect} onMessage={p.onMessage} />
        )}
      </div>
    </aside>
  );
}
