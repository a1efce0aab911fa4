// The page rail: the page operations, the thumbnails (selection, drag to reorder) and adding pages.
import { useRef, type DragEvent } from "react";
import { useTranslation } from "react-i18next";
import { Copy, FileOutput, Images, RotateCcw, RotateCw, Trash2 } from "lucide-react";
import type { PdfPageEntry, PdfWorkingDocument } from "../model/types";
import { displayedSize } from "../model/types";
import { usePdfPage } from "../store";
import { addPdfFiles, exportPngs, extractSelected, openImages } from "./actions";
import { AdditionShape } from "./AdditionShapes";
import { DressMarks } from "./DressMarks";
import { addBlankPage, clickPage, deleteSelected, dropPages, duplicateSelected, rotateSelected } from "./pageActions";
import { PageCanvas, useNearView } from "./PageCanvas";
import { FileButton, IconButton } from "./widgets";

export const PAGES_DRAG_TYPE = "application/x-varelix-pdf-pages";
const THUMB_WIDTH = 116;

/** What the user added to a page, drawn over its thumbnail as on the page itself. */
function ThumbnailMarks({ doc, page, number }: { doc: PdfWorkingDocument; page: PdfPageEntry; number: number }) {
  const { width, height } = displayedSize(page);
  return (
    <>
      {doc.dress && <DressMarks dress={doc.dress} width={width} height={height} position={number - 1} count={doc.pages.length} />}
      {page.additions.length > 0 && (
        <svg className="pointer-events-none absolute inset-0 h-full w-full" viewBox={`0 0 ${width} ${height}`} data-testid="pdf-thumb-marks" aria-hidden>
          {page.additions.map((a) => (
            <AdditionShape key={a.id} addition={a} selected={false} pageRotation={page.rotation} />
          ))}
        </svg>
      )}
    </>
  );
}

function Thumbnail({ doc, page, number, selected }: { doc: PdfWorkingDocument; page: PdfPageEntry; number: number; selected: boolean }) {
  const element = useRef<HTMLButtonElement>(null);
  const near = useNearView(element, 300);
  const { width, height } = displayedSize(page);
  const scale = THUMB_WIDTH / width;
  const onDrop = (event: DragEvent) => {
    const dragged = event.dataTransfer.getData(PAGES_DRAG_TYPE);
    if (!dragged) return;
    event.preventDefault();
    const box = event.currentTarget.getBoundingClientRect();
    dropPages(dragged, page.id, event.clientY > box.top + box.height / 2);
  };
  return (
    <button
      ref={element}
      type="button"
      draggable
      data-testid="pdf-thumb"
      data-page-id={page.id}
      aria-pressed={selected}
      className={`flex flex-col items-center gap-1 rounded p-1 ${selected ? "bg-accent/20 ring-2 ring-accent" : "hover:bg-line/40"}`}
      onClick={(event) => clickPage(page.id, event.shiftKey, event.ctrlKey || event.metaKey)}
      onDragStart={(event) => {
        event.dataTransfer.setData(PAGES_DRAG_TYPE, page.id);
        event.dataTransfer.effectAllowed = "move";
      }}
      onDragOver={(event) => event.dataTransfer.types.includes(PAGES_DRAG_TYPE) && event.preventDefault()}
      onDrop={onDrop}
    >
      <span className="relative block shadow" style={{ width: THUMB_WIDTH, height: height * scale }}>
        <PageCanvas page={page} source={page.sourceId ? doc.sources.get(page.sourceId) : undefined} scale={scale} near={near} />
        {near && <ThumbnailMarks doc={doc} page={page} number={number} />}
      </span>
      <span className="text-xs">{number}</span>
    </button>
  );
}

export function PageRail({ doc }: { doc: PdfWorkingDocument }) {
  const { t } = useTranslation("pdf");
  const selected = usePdfPage((s) => s.selectedPages);
  const busy = usePdfPage((s) => s.busy);
  return (
    <aside className="flex w-40 shrink-0 flex-col border-r border-line bg-panel" aria-label={t("rail.label")}>
      <div className="flex flex-wrap gap-1 border-b border-line p-1">
        <IconButton label={t("rail.rotateLeft")} onClick={() => rotateSelected(-90)} icon={<RotateCcw size={16} />} />
        <IconButton label={t("rail.rotateRight")} onClick={() => rotateSelected(90)} icon={<RotateCw size={16} />} />
        <IconButton label={t("rail.duplicate")} onClick={duplicateSelected} icon={<Copy size={16} />} />
        <IconButton label={t("rail.extract")} disabled={busy || selected.size === 0} onClick={() => void extractSelected(t)} icon={<FileOutput size={16} />} />
        <IconButton label={t("rail.exportPng")} disabled={busy} onClick={() => void exportPngs(t)} icon={<Images size={16} />} />
        <IconButton label={t("rail.delete")} onClick={() => deleteSelected(t)} icon={<Trash2 size={16} />} testId="pdf-delete-pages" />
      </div>
      <div className="flex min-h-0 flex-1 flex-col items-center gap-2 overflow-auto p-2" data-testid="pdf-rail">
        {doc.pages.map((page, i) => (
          <Thumbnail key={page.id} doc={doc} page={page} number={i + 1} selected={selected.has(page.id)} />
        ))}
      </div>
      <div className="flex flex-col gap-1 border-t border-line p-1 text-sm">
        <FileButton label={t("rail.addPdf")} accept="application/pdf,.pdf" disabled={busy} onFiles={(files) => void addPdfFiles(t, files)} testId="pdf-add-pdf" />
        <FileButton label={t("rail.addImages")} accept={IMAGE_TYPES} disabled={busy} onFiles={(files) => void openImages(t, files)} />
        <button type="button" className="rounded px-2 py-1 text-left hover:bg-line/40" onClick={addBlankPage}>
          {t("rail.blank")}
        </button>
      </div>
    </aside>
  );
}

export const IMAGE_TYPES = "image/png,image/jpeg,image/webp,image/gif,image/bmp";
