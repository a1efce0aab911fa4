// The editor's export menu: the exchange formats, and printing (or saving as PDF through the
// print dialog), which Ctrl+P also starts.
import { Download } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { printDeck, usePrintShortcut } from "../book/printDeck";
import { useEscapeCloses } from "../editor/menus";
import type { DeckDocument } from "../model/types";
import { exportDeck, type ExportFormat } from "./exportDeck";

const FORMATS: readonly ExportFormat[] = ["pptx", "odp"];

export function ExportMenu({ deck, name }: { deck: DeckDocument; name: string }) {
  const { t } = useTranslation("deckaro");
  const [open, setOpen] = useState(false);
  usePrintShortcut(deck);
  useEscapeCloses(open, () => setOpen(false));
  return (
    <div className="relative">
      <button type="button" className="rounded border border-line px-2 py-1 text-sm" aria-expanded={open} title={t("exchange.export")} aria-label={t("exchange.export")} onClick={() => setOpen(!open)}>
        <Download size={16} aria-hidden />
      </button>
      {open && (
        <div role="menu" className="absolute right-0 z-20 mt-1 flex w-72 flex-col rounded border border-line bg-panel p-1 shadow">
          {FORMATS.map((format) => (
            <button key={format} type="button" role="menuitem" className="flex flex-col rounded p-1 text-left text-sm hover:bg-surface" onClick={() => (setOpen(false), void exportDeck(t, format, deck, name))}>
              <span>{t(`exchange.${format}.label`)}</span>
              <span className="text-xs text-muted">{t(`exchange.${format}.hint`)}</span>
            </button>
          ))}
          <button type="button" role="menuitem" className="flex flex-col rounded p-1 text-left text-sm hover:bg-surface" onClick={() => (setOpen(false), printDeck(deck))}>
            <span>{t("print.button")}</span>
          </button>
        </div>
      )}
    </div>
  );
}
