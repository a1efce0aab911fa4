// The list of presentations and the ways to make a new one.
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import { organiseFamilies } from "../../../ui/versions/families";
import { VersionSummaryBadge } from "../../../ui/versions/VersionSummaryBadge";
import { ImportButton } from "../exchange/ImportButton";
import { DECK_KIND } from "../versions/deckVersions";
import { loadDeckVersionSummaries } from "../versions/versionStore";
import { DocumentPicker } from "../book/DocumentPicker";
import { openDocumentView } from "../book/viewStore";
import { deckSizeText } from "./deckSize";
import { createNew, deleteDeck, openDeck, setGalleryOpen, useDeckPage } from "./store";
import { ArtefactLinks } from "../../plan-action";

export function DeckList() {
  const { t, i18n } = useTranslation("deckaro");
  const decks = useDeckPage((s) => s.decks);
  const error = useDeckPage((s) => s.error);
  const lineage = useDeckPage((s) => s.lineage);
  const busy = useDeckPage((s) => s.busy);
  const [confirming, setConfirming] = useState<string | null>(null);
  const [picking, setPicking] = useState(false);
  const when = (at: number) => new Date(at).toLocaleString(i18n.language, { dateStyle: "medium", timeStyle: "short" });
  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-4 p-6" data-testid="deck-list">
      <h1 className="text-2xl font-semibold">{t("list.heading")}</h1>
      <div className="flex flex-wrap gap-2">
        <Button disabled={busy} onClick={() => void createNew(t("list.untitled"))}>{t("list.new")}</Button>
        <Button variant="secondary" disabled={busy} onClick={() => setGalleryOpen(true)}>{t("list.fromTemplate")}</Button>
        <Button variant="secondary" disabled={busy} onClick={() => setPicking(true)}>{t("fromDocument.button")}</Button>
        <ImportButton />
      </div>
      {picking && <DocumentPicker onClose={() => setPicking(false)} />}
      {error && (
        <p role="alert" className="rounded border border-danger p-2 text-sm text-danger">
          {error}
        </p>
      )}
      {decks === null ? (
        <p className="text-muted">{t("list.loading")}</p>
      ) : decks.length === 0 ? (
        <p className="text-muted">{t("list.empty")}</p>
      ) : (
        <ul className="flex flex-col gap-2">
          {organiseFamilies(decks, lineage).map(({ item: d, audience, derived }) => (
            <li key={d.id} className={`flex items-center justify-between gap-2 rounded border border-line p-3 ${audience === null ? "" : "ml-6"}`} data-testid="deck-entry" data-derived={audience !== null || undefined}>
              <button type="button" className="flex flex-col text-left" onClick={() => void openDeck(d.id, t("list.missing"))}>
                <span className="font-medium" data-testid="deck-name">{d.name}</span>
                <span className="text-xs text-muted">
                  {when(d.updated_at)} · {deckSizeText(d.size_bytes, i18n.language)}
                </span>
                {audience !== null && <span className="text-xs text-muted" data-testid="deck-family">{t("list.audience", { audience })}</span>}
                {derived > 0 && <span className="text-xs text-muted" data-testid="deck-family">{t("list.derived", { count: derived })}</span>}
                <VersionSummaryBadge kind={DECK_KIND} id={d.id} loader={loadDeckVersionSummaries} />
              </button>
              <span className="ml-auto flex">
                {/* Notes link to documents, workbooks, files and events only: a deck takes actions. */}
                <ArtefactLinks source={{ sourceType: "deckaro_deck", sourceId: d.id, sourceLabel: d.name, sourceDeepLink: d.id }} />
              </span>
              {confirming === d.id ? (
                <span className="flex gap-1">
                  <Button variant="danger" onClick={() => (setConfirming(null), void deleteDeck(d.id))}>{t("list.confirmDelete")}</Button>
                  <Button variant="secondary" onClick={() => setConfirming(null)}>{t("list.cancel")}</Button>
                </span>
              ) : (
                <Button variant="secondary" aria-label={t("list.delete", { name: d.name })} onClick={() => setConfirming(d.id)}>
                  <Trash2 size={16} aria-hidden />
                </Button>
              )}
            </li>
          ))}
        </ul>
      )}
      <section className="flex items-center justify-between gap-3 border-t border-line pt-3 text-sm">
        <p className="text-muted">{t("view.openHint")}</p>
        <Button variant="secondary" className="shrink-0" onClick={openDocumentView}>{t("view.open")}</Button>
      </section>
    </div>
  );
}
