// The spreadsheet page: the list of workbooks, or the open workbook.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { tabrioErrorText } from "./versions/errorText";
import { WorkbookList } from "./page/WorkbookList";
import { WorkbookView } from "./page/WorkbookView";
import { WorkbookSession, WorkbookUnavailable } from "./page/session";
import { setOpenWorkbook } from "./page/openWorkbook";
import { ConfirmDialog } from "./page/SheetDialogs";

export default function TabrioPage() {
  const { t } = useTranslation("tabrio");
  const [openId, setOpenId] = useState<string | null>(null);
  const [session, setSession] = useState<WorkbookSession | null>(null);
  const [versionsOpen, setVersionsOpen] = useState(false);
  const [closing, setClosing] = useState<number | null>(null);

  useEffect(() => {
    if (openId === null) return;
    let live = true;
    const onBackgroundFailure = (error: unknown) => toast.error(t("save.failed", { message: tabrioErrorText(error, t) }));
    WorkbookSession.open(openId, { onBackgroundFailure }).then(
      (opened) => live && setSession(opened),
      (error: unknown) => {
        if (!live) return;
        toast.error(error instanceof WorkbookUnavailable ? t(`page.${error.reason}`) : tabrioErrorText(error, t));
        setOpenId(null);
      },
    );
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

  if (openId === null) return <WorkbookList onOpen={setOpenId} />;
  if (!session || session.spreadsheet.id !== openId)
    return (
      <div role="status" aria-busy="true" className="m-8 flex items-center gap-3 text-muted" data-testid="tabrio-opening">
        <span className="h-4 w-4 animate-spin rounded-full border-2 border-accent border-t-transparent" />
        {t("page.loading")}
      </div>
    );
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
      {closing !== null && <ConfirmDialog title={t("page.closeTitle")} text={t("page.closeDirty", { count: closing })} confirm={t("page.closeAnyway")} onAnswer={(yes) => (yes ? leave() : setClosing(null))} />}
    </>
  );
}
