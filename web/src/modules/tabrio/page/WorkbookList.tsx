// The workbooks of the account: open one, create an empty one, or delete one.
import { Sheet as SheetIcon, Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { type Spreadsheet, createSpreadsheet, deleteSpreadsheet } from "../api";
import { listSweptSpreadsheets } from "../exchange/importMark";
import { tabrioErrorText } from "../versions/errorText";
import { modifiedWhen } from "./modifiedDate";
import { ConfirmDialog } from "./SheetDialogs";
import { TemplateGallery } from "../gallery/TemplateGallery";
import { listLineage } from "../../lineage";
import { type LineageLink, organiseFamilies } from "../../../ui/versions/families";
import { VersionSummaryBadge } from "../../../ui/versions/VersionSummaryBadge";
import { WORKBOOK_KIND, loadWorkbookVersionSummaries } from "../versions/workbookVersions";
import { ArtefactLinks } from "../../plan-action";
import { WorkbookImportButton } from "../exchange/WorkbookExchange";

export interface WorkbookListProps {
  /** `activeSheetId`, when known, is read along with the workbook. */
  onOpen(id: string, activeSheetId?: string | null): void;
  /** Shows the gallery ("From template" on the home page); `onGalleryShown` takes the request back. */
  galleryAtStart?: boolean;
  onGalleryShown?(): void;
}

export function WorkbookList({ onOpen, galleryAtStart = false, onGalleryShown }: WorkbookListProps) {
  const { t, i18n } = useTranslation("tabrio");
  const [items, setItems] = useState<Spreadsheet[] | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [gallery, setGallery] = useState(false);
  useEffect(() => {
    if (!galleryAtStart) return;
    setGallery(true);
    onGalleryShown?.();
  }, [galleryAtStart, onGalleryShown]);
  const [deleting, setDeleting] = useState<Spreadsheet | null>(null);
  const [lineage, setLineage] = useState<Map<string, LineageLink>>(new Map());
  const latest = useRef(0);

  // A response that a later request has overtaken is ignored.
  const load = useCallback(() => {
    const ticket = ++latest.current;
    listSweptSpreadsheets().then(
      (list) => ticket === latest.current && (setItems(list), setFailure(null)),
      (error: unknown) => ticket === latest.current && (setItems([]), setFailure(tabrioErrorText(error, t))),
    );
  }, [t]);

  const remove = async (w: Spreadsheet) => {
    try {
      await deleteSpreadsheet(w.id);
      toast.success(t("list.deleted", { name: w.name }));
    } catch (error) {
      toast.error(tabrioErrorText(error, t));
    }
    load();
  };

  useEffect(() => {
    load();
    listLineage(WORKBOOK_KIND)
      .then((rows) => setLineage(new Map(rows.map((r) => [r.document_id, { originId: r.origin_id, audience: r.audience }]))))
      .catch(() => undefined);
  }, [load]);

  const create = async () => {
    const outcome = await runCommand(() => createSpreadsheet({ name: t("list.defaultName") }), { busy: setBusy });
    if (outcome.ok) onOpen(outcome.value.id);
  };

  return (
    <div className="mx-auto flex max-w-5xl flex-col gap-4 p-8" data-testid="tabrio-list">
      <header className="flex items-center gap-3">
        <h1 className="flex-1 text-2xl font-semibold">{t("list.heading")}</h1>
        <WorkbookImportButton onImported={onOpen} />
        <Button variant="secondary" onClick={() => setGallery(true)}>
          {t("list.fromTemplate")}
        </Button>
        <Button disabled={busy} onClick={() => void create()}>
          {t("list.new")}
        </Button>
      </header>
      {items === null && <p className="text-muted">{t("list.loading")}</p>}
      {failure !== null && (
        <p role="alert" className="text-danger">
          {failure}
        </p>
      )}
      {items?.length === 0 && failure === null && (
        <div className="flex flex-col items-start gap-2">
          <p className="text-muted">{t("list.empty")}</p>
          <Button disabled={busy} onClick={() => void create()}>
            {t("list.createFirst")}
          </Button>
        </div>
      )}
      <ul className="flex flex-col gap-2">
        {items &&
          organiseFamilies(items, lineage).map(({ item: w, audience, derived }) => (
            <li key={w.id} className={`relative ${audience === null ? "" : "ml-6"}`}>
              <button
                aria-label={t("list.open", { name: w.name })}
                className="flex w-full flex-col gap-1 rounded border border-line bg-panel p-4 text-left hover:border-accent"
                onClick={() => onOpen(w.id, w.active_sheet_id)}
              >
                <span className="flex items-center gap-3">
                  <SheetIcon size={20} className="shrink-0 text-accent" />
                  <span className="truncate font-medium">{w.name}</span>
                </span>
                <span className={`text-sm ${w.description ? "" : "italic text-muted"}`}>{w.description || t("list.noDescription")}</span>
                <span className="text-xs text-muted">{t("list.modified", { date: modifiedWhen(w.updated_at, Date.now(), t, i18n.language) })}</span>
                {audience !== null && <span className="text-xs text-muted">{t("list.audience", { audience })}</span>}
                {derived > 0 && <span className="text-xs text-muted">{t("list.derived", { count: derived })}</span>}
                <VersionSummaryBadge kind={WORKBOOK_KIND} id={w.id} loader={loadWorkbookVersionSummaries} />
              </button>
              <ArtefactLinks source={{ sourceType: "tabrio_cell", sourceId: w.id, sourceLabel: w.name, sourceDeepLink: w.id }} noteKind="tabrio_spreadsheet" />
              <button
                type="button"
                aria-label={t("list.delete", { name: w.name })}
                title={t("list.delete", { name: w.name })}
                className="absolute right-3 top-3 rounded p-1 text-muted hover:text-danger"
                onClick={() => setDeleting(w)}
              >
                <Trash2 size={16} />
              </button>
            </li>
          ))}
      </ul>
      {deleting && (
        <ConfirmDialog
          title={t("list.deleteTitle")}
          text={t("list.deleteText", { name: deleting.name })}
          confirm={t("list.deleteConfirm")}
          onAnswer={(yes) => {
            const w = deleting;
            setDeleting(null);
            if (yes) void remove(w);
          }}
        />
      )}
      <TemplateGallery open={gallery} onClose={() => setGallery(false)} onCreated={(w) => onOpen(w.id)} />
    </div>
  );
}
