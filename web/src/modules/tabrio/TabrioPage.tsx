// The spreadsheet page: the list of workbooks, or the open workbook. It opens the targets the
// program hands it (page/targets.ts), reports the open workbook for quick capture and links,
// and registers its pending cell saves for the quit handshake and updates.
import { useCallback, useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useActivity } from "../../app/activity";
import { registerCommand } from "../../app/palette/registry";
import { registerPendingSave } from "../../app/pendingSaves";
import { useTargets } from "../../app/targets";
import { runCommand } from "../../ui/runCommand";
import { TemplateGallery } from "./gallery/TemplateGallery";
import { backendTargetWork, followTarget } from "./page/targets";
import { tabrioErrorText } from "./versions/errorText";
import { WorkbookList } from "./page/WorkbookList";
import { OpeningSign } from "./page/OpeningSign";
import { WorkbookView } from "./page/WorkbookView";
import { WorkbookSession, WorkbookUnavailable, afterNextPaint } from "./page/session";
import { setOpenWorkbook } from "./page/openWorkbook";
import { ConfirmDialog } from "./page/SheetDialogs";

import { openWorkbookFile } from "./exchange/importWorkbook";

export default function TabrioPage() {
  const { t, i18n } = useTranslation(["tabrio", "exchange"]);
  const [openId, setOpenId] = useState<string | null>(null);
  /** The active sheet the list showed for the workbook being opened, read along with it. */
  const sheetHint = useRef<string | null>(null);
  const [session, setSession] = useState<WorkbookSession | null>(null);
  const [versionsOpen, setVersionsOpen] = useState(false);
  const [closing, setClosing] = useState<number | null>(null);
  const [galleryAtStart, setGalleryAtStart] = useState(false);
  const galleryShown = useCallback(() => setGalleryAtStart(false), []);
  const shown = useRef(session);
  shown.current = session;

  useTargets("tabrio", (target) => {
    void runCommand(() => followTarget(target, backendTargetWork(t("list.defaultName"), i18n.language ?? "fr", (path) => openWorkbookFile(t, path)))).then(async (outcome) => {
      if (!outcome.ok) return;
      const done = outcome.value;
      if (done.kind === "open") {
        // The open workbook's edits go out before another takes its place.
        await shown.current?.flush().catch(() => undefined);
        setSession(null);
        setOpenId(done.id);
      }
      else if (done.kind === "gallery") setGalleryAtStart(true);
    });
  });

  // The palette's entries of an open workbook: a new one from a template, over this one, and
  // the versions panel, which only the palette opens.
  const [galleryOver, setGalleryOver] = useState(false);
  const workbookOpen = session !== null;
  useEffect(() => {
    if (!workbookOpen) return;
    const workbook = { context: "tabrio", category: "tabrio.data" } as const;
    const releases = [
      {
        ...workbook,
        id: "tabrio.spreadsheet.new-from-template",
        label: { fr: "Nouveau spreadsheet depuis template…", en: "New spreadsheet from template…" },
        keywords: ["nouveau", "new", "template", "modele", "modèle", "budget", "gallery", "galerie"],
        action: () => setGalleryOver(true),
      },
      {
        ...workbook,
        id: "tabrio.snapshots.toggle",
        label: { fr: "Versions du classeur (historique, jalons)", en: "Workbook versions (history, milestones)" },
        keywords: ["snapshot", "version", "versions", "jalon", "milestone", "revenir", "historique", "history", "save", "restore", "backup", "sauvegarde"],
        action: () => setVersionsOpen((open) => !open),
      },
    ].map(registerCommand);
    return () => releases.forEach((release) => release());
  }, [workbookOpen]);

  // The cell edits not yet written go out before the program quits or updates, and when the
  // page is left.
  useEffect(() => (session ? registerPendingSave(() => session.flush()) : undefined), [session]);
  useEffect(() => () => void shown.current?.flush().catch(() => undefined), []);

  // Quick capture and links anchor to the open workbook.
  useEffect(() => {
    if (!session) return useActivity.getState().clear("tabrio");
    const { id, name } = session.spreadsheet;
    useActivity.getState().report({ module: "tabrio", sourceType: "tabrio_sheet", sourceId: id, label: name, deepLink: id });
    return () => useActivity.getState().clear("tabrio");
  }, [session]);

  useEffect(() => {
    if (openId === null) return;
    let live = true;
    const onBackgroundFailure = (error: unknown) => toast.error(t("save.failed", { message: tabrioErrorText(error, t) }));
    const hint = sheetHint.current;
    sheetHint.current = null;
    const failed = (error: unknown) => {
      if (!live) return;
      toast.error(error instanceof WorkbookUnavailable ? t(`page.${error.reason}`) : tabrioErrorText(error, t));
      setSession(null);
      setOpenId(null);
    };
    // The busy sign, on the page from now, is painted before a workbook still loading is drawn:
    // drawn at once, its frame and then its cells could hold the page's thread until all of
    // them are in, and the sign would never be seen.
    const signPainted = afterNextPaint();
    WorkbookSession.open(openId, { onBackgroundFailure }, hint).then(async (opened) => {
      if (opened.partial) await signPainted;
      if (!live) return;
      // A frame or a first screen is drawn at once: left to the scheduler, its drawing could
      // wait behind the rest of the cells arriving.
      if (opened.partial) flushSync(() => setSession(opened));
      else setSession(opened);
      opened.complete.catch(failed);
    }, failed);
    return () => {
      live = false;
    };
  }, [openId, t]);

  useEffect(() => {
    setOpenWorkbook(session);
    return () => setOpenWorkbook(null);
  }, [session]);

  const leave = () => {
    setClosing(null);
    setSession(null);
    setOpenId(null);
  };

  const close = async () => {
    if (session) {
      await session.flush().catch(() => undefined);
      const left = session.saver.count;
      if (left > 0) return setClosing(left);
    }
    leave();
  };

  const switchTo = async (id: string) => {
    await session?.flush().catch(() => undefined);
    setSession(null);
    setOpenId(id);
  };

  const openFromList = (id: string, activeSheetId: string | null = null) => {
    sheetHint.current = activeSheetId;
    setOpenId(id);
  };

  if (openId === null) return <WorkbookList onOpen={openFromList} galleryAtStart={galleryAtStart} onGalleryShown={galleryShown} />;
  if (!session || session.spreadsheet.id !== openId)
    return <OpeningSign className="m-8" />;
  return (
    <>
      <WorkbookView
        key={session.spreadsheet.id}
        session={session}
        versionsOpen={versionsOpen}
        onToggleVersions={() => setVersionsOpen((o) => !o)}
        onOpenWorkbook={(id) => void switchTo(id)}
        onClose={() => void close()}
      />
      <TemplateGallery open={galleryOver} onClose={() => setGalleryOver(false)} onCreated={(w) => void switchTo(w.id)} />
      {closing !== null && <ConfirmDialog title={t("page.closeTitle")} text={t("page.closeDirty", { count: closing })} confirm={t("page.closeAnyway")} onAnswer={(yes) => (yes ? leave() : setClosing(null))} />}
    </>
  );
}
