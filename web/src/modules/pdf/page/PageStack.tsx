// The pages one under the other at the current zoom; each is drawn only near the view.
import { useEffect, useRef } from "react";
import { displayedSize, type PdfPageEntry, type PdfWorkingDocument } from "../model/types";
import { PIXELS_PER_POINT, setPageState, usePdfPage } from "../store";
import { AdditionLayer } from "./AdditionLayer";
import { PageCanvas, useNearView } from "./PageCanvas";
import { usePageTools } from "./pageTools";
import { DressMarks } from "./DressMarks";
import { SearchMarks } from "./SearchBox";

function PageSheet({ doc, page, number }: { doc: PdfWorkingDocument; page: PdfPageEntry; number: number }) {
  const element = useRef<HTMLDivElement>(null);
  const near = useNearView(element);
  const zoom = usePdfPage((s) => s.zoom);
  const scrollRequest = usePdfPage((s) => s.scrollRequest);
  const scale = zoom * PIXELS_PER_POINT;
  const { width, height } = displayedSize(page);
  const source = page.sourceId ? doc.sources.get(page.sourceId) : undefined;
  const tools = usePageTools(page, source);
  useEffect(() => {
    if (scrollRequest?.pageId === page.id) element.current?.scrollIntoView({ block: "center" });
  }, [scrollRequest, page.id]);
  return (
    <div
      ref={element}
      className="relative mx-auto my-4 shadow-md"
      style={{ width: width * scale, height: height * scale }}
      data-testid="pdf-page"
      data-page-number={number}
      onPointerDownCapture={() => setPageState({ currentPage: page.id })}
    >
      <PageCanvas page={page} source={source} scale={scale} near={near} formValues={source ? doc.forms.get(source.id) : undefined} />
      {near && doc.dress && <DressMarks dress={doc.dress} width={width} height={height} position={number - 1} count={doc.pages.length} />}
      {near && <SearchMarks pageId={page.id} scale={scale} />}
      {near && <AdditionLayer page={page} scale={scale} onPick={(box) => void tools.pick(box)} onFix={(x, y, bg) => void tools.fix(x, y, bg)} onReopen={tools.reopen} overlay={tools.overlay} />}
    </div>
  );
}

export function PageStack({ doc }: { doc: PdfWorkingDocument }) {
  return (
    <div className="min-h-0 flex-1 overflow-auto bg-neutral-200 dark:bg-neutral-800" data-testid="pdf-pages">
      {doc.pages.map((page, i) => (
        <PageSheet key={page.id} doc={doc} page={page} number={i + 1} />
      ))}
    </div>
  );
}
