// The side panel's tabs: the selected objects ("Objet"), the deck's layers ("Calques") and the
// assistant ("Assistant"), mounted with the deck and kept while hidden, so its conversation
// survives a look at another tab and outside clients reach the deck's tools from any tab.
import type { EditorView } from "prosemirror-view";
import { Suspense, useState, type ReactNode } from "react";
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
  /** The assistant tab's content; `shown` tells it whether its tab is the open one. */
  readonly assistant?: (shown: boolean) => ReactNode;
}

const TABS = ["object", "layers", "assistant"] as const;

export function SidePanel(p: SidePanelProps) {
  const { t } = useTranslation("deckaro");
  const [tab, setTab] = useState<(typeof TABS)[number]>("object");
  const tabs = TABS.filter((k) => k !== "assistant" || p.assistant);
  return (
    <aside className={`flex min-h-0 shrink-0 flex-col border-l border-line ${tab === "assistant" ? "w-80" : "w-64"}`} aria-label={t("panel.title")}>
      <div role="tablist" className="flex border-b border-line">
        {tabs.map((k) => (
          <button key={k} type="button" role="tab" aria-selected={tab === k} className="flex-1 px-2 py-1 text-sm aria-selected:font-semibold aria-selected:text-accent" onClick={() => setTab(k)}>
            {t(`panel.tabs.${k}`)}
          </button>
        ))}
      </div>
      {tab !== "assistant" && (
        <div role="tabpanel" className="min-h-0 flex-1 overflow-y-auto p-2">
          {tab === "object" ? (
            <ObjectPanel deck={p.deck} slide={p.slide} selected={p.selected} textView={p.textView} onChange={p.onChange} onUpdate={p.onUpdate} onSelect={p.onSelect} onMessage={p.onMessage} />
          ) : (
            <LayersPanel deck={p.deck} slide={p.slide} currentId={p.layerId} onChange={p.onChange} onCurrent={p.onLayer} onSelect={p.onSelect} onMessage={p.onMessage} />
          )}
        </div>
      )}
      {p.assistant && (
        <div role="tabpanel" className="min-h-0 flex-1" hidden={tab !== "assistant"}>
          {/* Its texts load on their own: the deck never waits for them. */}
          <Suspense fallback={null}>{p.assistant(tab === "assistant")}</Suspense>
        </div>
      )}
    </aside>
  );
}
