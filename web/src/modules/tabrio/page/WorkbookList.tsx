// The workbooks of the account: open one, or create an empty one.
import { Sheet as SheetIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { type Spreadsheet, createSpreadsheet, listSpreadsheets } from "../api";
import { TemplateGallery } from "../gallery/TemplateGallery";
import { listLineage } from "../../lineage/api";
import { type LineageLink, organiseFamilies } from "../../../ui/versions/families";
import { VersionSummaryBadge } from "../../../ui/versions/VersionSummaryBadge";
import { WORKBOOK_KIND, loadWorkbookVersionSummaries } from "../versions/workbookVersions";
import { WorkbookImportButton } from "../exchange/WorkbookExchange";

export interface WorkbookListProps {
  onOpen(id: string): void;
}

export function WorkbookList({ onOpen }: WorkbookListProps) {
  const { t } = useTranslation("tabrio");
  const [items, setItems] = useState<Spreadsheet[] | null>(null);
  const [busy, setBusy] = useState(false);
  const [gallery, setGallery] = useState(false);
  const [lineage, setLineage] = useState<Map<string, LineageLink>>(new Map());

  useEffect(() => {
    void runCommand(listSpreadsheets).then((o) => setItems(o.ok ? o.value : []));
    listLineage(WORKBOOK_KIND)
      .then((rows) => setLineage(new Map(rows.map((r) => [r.document_id, { originId: r.origin_id, audience: r.audience }]))))
      .catch(() => undefined);
  }, []);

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
      {items?.length === 0 && <p className="text-muted">{t("list.empty")}</p>}
      <ul className="flex flex-col gap-2">
        {items &&
          organiseFamilies(items, lineage).map(({ item: w, audience, derived }) => (
            <li key={w.id} className={audience === null ? "" : "ml-6"}>
              <button
                aria-label={t("list.open", { name: w.name })}
                className="flex w-full flex-col gap-1 rounded border border-line bg-panel p-4 text-left hover:border-accent"
                onClick={() => onOpen(w.id)}
              >
                <span className="flex items-center gap-3">
                  <SheetIcon size={20} className="shrink-0 text-accent" />
                  <span className="truncate font-medium">{w.name}</span>
                </span>
                {audience !== null && <span className="text-xs text-muted">{t("list.audience", { audience })}</span>}
                {derived > 0 && <span className="text-xs text-muted">{t("list.derived", { count: derived })}</span>}
                <VersionSummaryBadge kind={WORKBOOK_KIND} id={w.id} loader={loadWorkbookVersionSummaries} />
              </button>
            </li>
          ))}
      </ul>
      <TemplateGallery open={gallery} onClose={() => setGallery(false)} onCreated={(w) => onOpen(w.id)} />
    </div>
  );
}
