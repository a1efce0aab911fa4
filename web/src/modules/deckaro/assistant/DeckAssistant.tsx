// The deck editor's assistant tab: requests run the tool loop over the open deck, and the
// accepted proposals become one change of the editor, only if the deck is still the one
// the proposals were made on.
import type { TFunction } from "i18next";
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { AssistantPanel } from "../../mindra";
import { assistantRun } from "../../mindra";
import type { ToolTrace } from "../../mindra";
import type { DeckDocument } from "../model/types";
import { applyDeckOps } from "./applyDeckOps";
import { DECK_TOOLS, deckSystemPrompt } from "./deckTools";
import { executeDeckTool, type DeckToolContext } from "./executeDeckTool";
import { proposalLabel, proposalTexts } from "./proposalText";
import type { DeckProposal } from "./proposals";

/** What the assistant needs of the open deck in the editor. */
export interface DeckAccess {
  readonly name: string;
  readonly deck: DeckDocument;
  readonly currentSlideId: string | null;
  readonly selection: readonly string[];
  /** Makes `next` one change of the editor: one undo step, saved as usual. */
  commit(next: DeckDocument): void;
}

type SlideSent = { kind: "slide"; number: number; objects: number; words: number } | { kind: "outline"; slides: number };

export function deckTraceLabel(trace: ToolTrace<DeckProposal>, t: TFunction): string | null {
  const sent = trace.sent as SlideSent | undefined;
  if (!sent || trace.isError) return null;
  return sent.kind === "slide"
    ? t("assistant.trace.slide", { n: sent.number, count: sent.objects, words: sent.words })
    : t("assistant.trace.outline", { count: sent.slides });
}

/** Applies accepted proposals when the deck has not moved since; answers the refusal otherwise. */
export function acceptDeckProposals(access: DeckAccess, proposals: readonly DeckProposal[], base: DeckDocument, changed: string): string | null {
  if (access.deck !== base) return changed;
  access.commit(applyDeckOps(access.deck, proposals));
  return null;
}

export function DeckAssistant({ access, deckId, shown }: { access: DeckAccess; deckId: string; shown: boolean }) {
  const { t, i18n } = useTranslation("deckaro");
  const latest = useRef(access);
  latest.current = access;
  const context: DeckToolContext = {
    get name() {
      return latest.current.name;
    },
    deck: () => latest.current.deck,
    currentSlideId: () => latest.current.currentSlideId,
    selection: () => latest.current.selection,
  };

  return (
    <AssistantPanel<DeckProposal, DeckDocument>
      intro={[t("assistant.intro"), t("assistant.introPrivacy")]}
      placeholder={t("assistant.placeholder")}
      run={assistantRun<DeckProposal, DeckDocument>({
        tools: DECK_TOOLS,
        taskType: "deck_assistant",
        document: () => latest.current.deck,
        system: () => deckSystemPrompt(i18n.language),
        execute: (name, input, proposals) => executeDeckTool(context, name, input, proposals),
      })}
      external={{
        prefix: "deck",
        tools: DECK_TOOLS,
        document: { key: deckId, title: access.name },
        begin: () => latest.current.deck,
        execute: (name, input, proposals) => executeDeckTool(context, name, input, proposals),
      }}
      shown={shown}
      traceLabel={(trace) => deckTraceLabel(trace, t)}
      renderProposal={(proposals) => (
        <ul className="space-y-1" data-testid="deck-proposals">
          {proposals.map((p, i) => {
            const { before, after } = proposalTexts(p);
            return (
              <li key={i}>
                <p>{proposalLabel(p, t)}</p>
                {before && <p className="whitespace-pre-wrap text-muted line-through">{before}</p>}
                {after && <p className="whitespace-pre-wrap bg-accent/15">{after}</p>}
              </li>
            );
          })}
        </ul>
      )}
      onAccept={(proposals, base) => acceptDeckProposals(latest.current, proposals, base, t("assistant.changed"))}
    />
  );
}
