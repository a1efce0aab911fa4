// The list of documents: create, open, search, colour, trash, and the trash with restore.
import { memo, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { FilePlus, RotateCcw, Search, Trash2 } from "lucide-react";
import { usePrefs } from "../../../prefs/theme";
import { Button } from "../../../ui/controls";
import type { Document } from "../api";
import { documentColor, preview } from "../actions/documentList";
import { createDocument, loadList, openDocument, restoreFromTrash, search, setColor, trashDocument, useScriva, type ListTab } from "../store";
import { ColorMenu } from "./ColorMenu";
import { ArtefactLinks } from "../../plan-action";
import { DocumentImportButton } from "../exchange/DocumentExchange";

const SEARCH_DELAY_MS = 250;

export function DocumentList() {
  const { t } = useTranslation("scriva");
  const { tab, documents, results, query, busy } = useScriva();
  const [typed, setTyped] = useState(query);

  useEffect(() => {
    if (typed === query) return;
    const timer = setTimeout(() => void search(typed), SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [typed, query]);

  const shown = tab === "live" && results !== null ? results : documents;
  const emptyText = tab === "trash" ? t("list.emptyTrash") : results !== null ? t("list.noResults", { query: query.trim() }) : t("list.empty");

  return (
    <div className="mx-auto flex max-w-4xl flex-col gap-4 p-8" data-testid="scriva-list">
      <div className="flex items-center justify-between gap-4">
        <h1 className="text-2xl font-semibold">{t("list.heading")}</h1>
        <DocumentImportButton />
        <Button disabled={busy} onClick={() => void createDocument(t("list.untitled"))}>
          <FilePlus className="h-4 w-4" />
          {t("list.new")}
        </Button>
      </div>
      <div className="flex items-center gap-4">
        <div role="tablist" className="flex gap-1">
          {(["live", "trash"] as const satisfies readonly ListTab[]).map((name) => (
            <Button key={name} role="tab" aria-selected={tab === name} variant={tab === name ? "secondary" : "ghost"} onClick={() => void loadList(name)}>
              {t(`list.tabs.${name}`)}
            </Button>
          ))}
        </div>
        {tab === "live" && (
          <label className="flex flex-1 items-center gap-2 rounded-md border border-line bg-panel px-3 py-2">
            <Search className="h-4 w-4 text-muted" />
            <input type="search" aria-label={t("list.search")} placeholder={t("list.search")} className="flex-1 bg-transparent text-sm outline-none" value={typed} onChange={(event) => setTyped(event.target.value)} />
          </label>
        )}
      </div>
      {shown === null ? (
        <p className="text-muted">{t("common:loading.default")}</p>
      ) : shown.length === 0 ? (
        <p className="text-muted">{emptyText}</p>
      ) : (
        <ul className="flex flex-col divide-y divide-line rounded-xl border border-line bg-panel" data-testid="document-entries">
          {shown.map((document) => (
            <DocumentEntry key={document.id} document={document} inTrash={tab === "trash"} />
          ))}
        </ul>
      )}
    </div>
  );
}

// An entry is drawn again only when its document changes: the list around it redraws each
// time it turns busy, as when a document is opened from it.
const DocumentEntry = memo(function DocumentEntry({ document, inTrash }: { document: Document; inTrash: boolean }) {
  const { t, i18n } = useTranslation("scriva");
  const theme = usePrefs((s) => s.theme);
  const color = documentColor(document, theme);
  const note = useScriva((s) => s.notes.get(document.id));
  const date = new Intl.DateTimeFormat(i18n.language, { dateStyle: "medium", timeStyle: "short" });
  const title = document.title;

  return (
    <li className="flex items-center gap-3 px-4 py-3" data-testid="document-entry">
      <span aria-hidden className="h-3 w-3 shrink-0 rounded-full border border-line" style={{ background: color ?? "transparent" }} />
      <div className="min-w-0 flex-1">
        {inTrash ? (
          <p className="truncate font-medium">{title}</p>
        ) : (
          <button type="button" className="truncate text-left font-medium hover:underline" onClick={() => void openDocument(document.id, () => toast.error(t("list.gone")))}>
            {title}
          </button>
        )}
        {note && !inTrash && <p className="truncate text-xs text-accent">{t("list.family", { origin: note.originTitle, audience: note.audience })}</p>}
        <p className="truncate text-sm text-muted">{preview(document)}</p>
        <p className="text-xs text-muted">
          {inTrash && document.deleted_at !== null ? t("list.deleted", { date: date.format(document.deleted_at) }) : t("list.updated", { date: date.format(document.updated_at) })}
        </p>
      </div>
      {inTrash ? (
        <Button
          variant="secondary"
          aria-label={t("list.restore", { title })}
          onClick={() => void restoreFromTrash(document.id).then((done) => done && toast.success(t("list.restored", { title })))}
        >
          <RotateCcw className="h-4 w-4" />
        </Button>
      ) : (
        <>
          <ArtefactLinks source={{ sourceType: "scriva_doc", sourceId: document.id, sourceLabel: title || document.id, sourceDeepLink: document.id }} noteKind="scriva_document" />
          <ColorMenu label={t("color.of", { title })} current={color} onChoose={(choice) => void setColor(document.id, choice)} />
          <Button
            variant="ghost"
            aria-label={t("list.trash", { title })}
            title={t("list.trash", { title })}
            onClick={() => void trashDocument(document.id).then((done) => done && toast.success(t("list.trashed", { title })))}
          >
            <Trash2 className="h-4 w-4" />
          </Button>
        </>
      )}
    </li>
  );
});
