// The spreadsheet page's exchange controls: the list's import and the open workbook's export menu.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import type { Locale } from "./csv";
import { type OpenWorkbook, exportWorkbook } from "./exportWorkbook";
import { importWorkbook } from "./importWorkbook";
import { readerAhead } from "./readWorkbook";
import type { ExportFormat } from "./writeWorkbook";

const ACCEPT = ".xlsx,.xls,.ods,.fods,.csv,.tsv";

export function WorkbookImportButton({ onImported }: { onImported: (id: string) => void }) {
  const { t } = useTranslation("exchange");
  const input = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  useEffect(readerAhead, []);
  const take = async (file: File) => {
    setBusy(true);
    try {
      const id = await importWorkbook(t, file.name, async () => new Uint8Array(await file.arrayBuffer()));
      if (id) onImported(id);
    } finally {
      setBusy(false);
    }
  };
  return (
    <>
      <Button variant="secondary" disabled={busy} title={t("workbook.importTitle")} onClick={() => input.current?.click()}>
        {t("workbook.import")}
      </Button>
      <input
        ref={input}
        type="file"
        hidden
        data-testid="workbook-import-file"
        accept={ACCEPT}
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = "";
          if (file) void take(file);
        }}
      />
    </>
  );
}

const FORMATS: readonly ExportFormat[] = ["xlsx", "ods", "csv"];

export function WorkbookExportMenu({ book }: { book: OpenWorkbook }) {
  const { t, i18n } = useTranslation("exchange");
  const [open, setOpen] = useState(false);
  const locale: Locale = i18n.language?.startsWith("en") ? "en" : "fr";
  return (
    <div className="relative">
      <Button variant="secondary" aria-expanded={open} onClick={() => setOpen(!open)}>
        {t("workbook.export")}
      </Button>
      {open && (
        <div role="menu" className="absolute right-0 z-50 mt-1 flex w-72 flex-col rounded border border-line bg-panel p-1 shadow">
          {FORMATS.map((format) => (
            <button key={format} type="button" role="menuitem" className="flex flex-col rounded p-1 text-left text-sm hover:bg-surface" onClick={() => (setOpen(false), void exportWorkbook(t, format, book, locale))}>
              <span>{t(`workbook.${format}.label`)}</span>
              <span className="text-xs text-muted">{t(`workbook.${format}.hint`)}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
