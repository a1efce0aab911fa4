// The documents page's exchange controls: the list's import, the editor's file menu (DOCX,
// ODT, PDF, print) and page setup, and the sheet the text sits on with its header and footer.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { Node as ProseNode } from "prosemirror-model";
import { toast } from "sonner";
import { errorMessage } from "../../../ipc/errors";
import { Button } from "../../../ui/controls";
import type { Document } from "../api";
import { type DocumentExportFormat, exportDocument, exportPdf, importDocument, printDocument, savePageProperties } from "./documentFiles";
import { clearPrint } from "./printPages";
import { PAGE_LINE_MAX, type PageProperties, readPageProperties } from "./pageProperties";

export function DocumentImportButton() {
  const { t } = useTranslation("exchange");
  const input = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const take = async (file: File) => {
    setBusy(true);
    try {
      await importDocument(t, file.name, async () => new Uint8Array(await file.arrayBuffer()));
    } finally {
      setBusy(false);
    }
  };
  return (
    <>
      <Button variant="secondary" disabled={busy} title={t("document.importTitle")} onClick={() => input.current?.click()}>
        {t("document.import")}
      </Button>
      <input
        ref={input}
        type="file"
        hidden
        data-testid="document-import-file"
        accept=".docx,.odt,.fodt"
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = "";
          if (file) void take(file);
        }}
      />
    </>
  );
}

const FORMATS: readonly DocumentExportFormat[] = ["docx", "odt"];

/** Export, print and page setup of the open document; `currentDoc` gives its text as it is now. */
export function DocumentFileMenu({ document, currentDoc, title }: { document: Document; currentDoc(): ProseNode | null; title: string }) {
  const { t } = useTranslation("exchange");
  const [open, setOpen] = useState<"export" | "page" | null>(null);
  const page = readPageProperties(document.page_properties);
  const [draft, setDraft] = useState<PageProperties>(page);
  // The sheets laid out for printing go with the document.
  useEffect(() => clearPrint, []);
  // The text is asked for as the menu shows and as a choice is made, never held.
  const doc = open === "export" ? currentDoc() : null;
  const withText = (use: (doc: ProseNode) => void) => {
    setOpen(null);
    const now = currentDoc();
    if (now) use(now);
  };
  const save = (next: PageProperties) => {
    setDraft(next);
    void savePageProperties(document, next).catch((error: unknown) => toast.error(errorMessage(error)));
  };
  return (
    <div className="relative flex gap-1">
      <Button variant="secondary" aria-expanded={open === "export"} onClick={() => setOpen(open === "export" ? null : "export")}>
        {t("document.export")}
      </Button>
      <Button variant={open === "page" ? "secondary" : "ghost"} aria-expanded={open === "page"} onClick={() => (setDraft(page), setOpen(open === "page" ? null : "page"))}>
        {t("document.page.title")}
      </Button>
      {open === "export" && (
        <div role="menu" className="absolute right-0 top-full z-20 mt-1 flex w-72 flex-col rounded border border-line bg-panel p-1 shadow">
          {FORMATS.map((format) => (
            <button key={format} type="button" role="menuitem" disabled={!doc} className="flex flex-col rounded p-1 text-left text-sm hover:bg-surface" onClick={() => withText((now) => void exportDocument(t, format, now, title, page))}>
              <span>{t(`document.${format}.label`)}</span>
              <span className="text-xs text-muted">{t(`document.${format}.hint`)}</span>
            </button>
          ))}
          <button type="button" role="menuitem" disabled={!doc} className="flex flex-col rounded p-1 text-left text-sm hover:bg-surface" onClick={() => withText((now) => void exportPdf(t, now, title, page))}>
            <span>{t("document.pdf.label")}</span>
            <span className="text-xs text-muted">{t("document.pdf.hint")}</span>
          </button>
          <button type="button" role="menuitem" disabled={!doc} className="rounded p-1 text-left text-sm hover:bg-surface" onClick={() => withText((now) => void printDocument(t, now, title, page))}>
            {t("document.print")}
          </button>
        </div>
      )}
      {open === "page" && (
        <div role="dialog" aria-label={t("document.page.title")} className="absolute right-0 top-full z-20 mt-1 flex w-80 flex-col gap-2 rounded border border-line bg-panel p-3 text-sm shadow">
          {(["header", "footer"] as const).map((key) => (
            <label key={key} className="flex flex-col gap-1">
              {t(`document.page.${key}`)}
              <input className="rounded border border-line bg-page px-2 py-1" maxLength={PAGE_LINE_MAX} value={draft[key]} onChange={(e) => setDraft({ ...draft, [key]: e.target.value })} onBlur={() => save(draft)} />
            </label>
          ))}
          <label className="flex items-center gap-2">
            <input type="checkbox" checked={draft.pageNumbers} onChange={(e) => save({ ...draft, pageNumbers: e.target.checked })} />
            {t("document.page.numbers")}
          </label>
          <label className="flex items-center gap-2">
            {t("document.page.view")}
            <select className="rounded border border-line bg-page px-2 py-1" value={draft.view} onChange={(e) => save({ ...draft, view: e.target.value === "continuous" ? "continuous" : "page" })}>
              <option value="page">{t("document.page.viewPage")}</option>
              <option value="continuous">{t("document.page.viewContinuous")}</option>
            </select>
          </label>
        </div>
      )}
    </div>
  );
}

/** The sheet under the text: a page with its header and footer lines, or one continuous band. */
export function PageSheet({ document, children }: { document: Document; children: ReactNode }) {
  const page = readPageProperties(document.page_properties);
  const run = "text-center text-xs text-muted";
  if (page.view === "continuous") return <div className="mx-4 min-h-full bg-panel px-8 py-6" data-testid="scriva-sheet" data-view="continuous">{children}</div>;
  // The page's shadow is drawn without blur: a blurred shadow along a long document's whole
  // height costs WebKit more to paint than the text itself when the document opens.
  return (
    <div className="mx-auto flex min-h-full max-w-3xl flex-col rounded-sm border border-line bg-panel px-16 py-12 shadow-[0_1px_0_0_rgb(0_0_0/0.08)]" data-testid="scriva-sheet" data-view="page">
      {page.header && <div className={`${run} mb-6 border-b border-line pb-2`} data-testid="scriva-page-header">{page.header}</div>}
      <div className="flex-1">{children}</div>
      {(page.footer || page.pageNumbers) && (
        <div className={`${run} mt-6 border-t border-line pt-2`} data-testid="scriva-page-footer">
          {[page.footer, page.pageNumbers ? "1" : ""].filter(Boolean).join(" — ")}
        </div>
      )}
    </div>
  );
}
