// "Signets": the sources' bookmarks, read-only; a click goes to the page.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { documentBookmarks, type Bookmark } from "../engine/outline";
import { requestScroll, setPageState, usePdfPage } from "../store";

export function BookmarksPanel() {
  const { t } = useTranslation("pdf");
  const doc = usePdfPage((s) => s.doc!);
  const [marks, setMarks] = useState<Bookmark[] | null | "failed">(null);
  useEffect(() => {
    let live = true;
    documentBookmarks(doc).then((m) => live && setMarks(m), () => live && setMarks("failed"));
    return () => void (live = false);
  }, [doc]);
  return (
    <div className="flex flex-col gap-1 p-3 text-sm" data-testid="pdf-bookmarks">
      <h2 className="font-semibold">{t("panels.bookmarks")}</h2>
      {marks === "failed" && <p>{t("errors.failed")}</p>}
      {Array.isArray(marks) && marks.length === 0 && <p className="text-muted">{t("bookmarks.none")}</p>}
      {Array.isArray(marks) &&
        marks.map((mark, i) => (
          <button key={i} type="button" className="flex justify-between gap-2 rounded px-1 text-left hover:bg-line/40" style={{ paddingLeft: 4 + mark.level * 12 }}
            onClick={() => (setPageState({ selectedPages: new Set([mark.pageId]), anchor: mark.pageId }), requestScroll(mark.pageId))}>
            <span className="truncate">{mark.title}</span>
            <span className="text-muted">{mark.pageNumber}</span>
          </button>
        ))}
    </div>
  );
}
