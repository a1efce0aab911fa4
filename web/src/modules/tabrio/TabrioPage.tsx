// The spreadsheet page: the list of workbooks, or the open workbook.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { errorMessage } from "../../ipc/errors";
import { runCommand } from "../../ui/runCommand";
import { WorkbookList } from "./page/WorkbookList";
import { WorkbookView } from "./page/WorkbookView";
import { WorkbookSession } from "./page/session";
import { parseStartIntent, useRoutes } from "../../app/routes";
import { openWorkbookFile } from "./exchange/importWorkbook";

export default function TabrioPage() {
  const { t } = useTranslation(["tabrio", "exchange"]);
  const [openId, setOpenId] = useState<string | null>(null);
  const [session, setSession] = useState<WorkbookSession | null>(null);
  const [versionsOpen, setVersionsOpen] = useState(false);

  // A workbook file opened through the system or the explorer lands in a new workbook.
  const deepLink = useRoutes((s) => s.pendingDeepLink);
  useEffect(() => {
    const target = useRoutes.getState().consumeDeepLink("tabrio");
    const intent = target === null ? null : parseStartIntent(target);
    if (intent?.kind === "open") void openWorkbookFile(t, intent.path).then((id) => id && setOpenId(id));
  }, [deepLink, t]);

  useEffect(() => {
    if (openId === null) return;
    let live = true;
    const onBackgroundFailure = (error: unknown) => toast.error(t("save.failed", { message: errorMessage(error) }));
    void runCommand(() => WorkbookSession.open(openId, { onBackgroundFailure })).then((outcome) => {
      if (!live) return;
      if (outcome.ok) setSession(outcome.value);
      else setOpenId(null);
    });
    return () => {
      live = false;
    };
  }, [openId, t]);

  const close = async () => {
    if (session) {
      await session.flush().catch(() => undefined);
      const left = session.saver.count;
      if (left > 0 && !window.confirm(t("page.closeDirty", { count: left }))) return;
    }
    setSession(null);
    setOpenId(null);
  };

  const switchTo = async (id: string) => {
    await session?.flush().catch(() => undefined);
    setSession(null);
    setOpenId(id);
  };

  if (openId === null) return <WorkbookList onOpen={setOpenId} />;
  if (!session || session.spreadsheet.id !== openId) return <p className="m-8 text-muted">{t("page.loading")}</p>;
  return (
    <WorkbookView
      key={session.spreadsheet.id}
      session={session}
      versionsOpen={versionsOpen}
      onToggleVersions={() => setVersionsOpen((o) => !o)}
      onOpenWorkbook={(id) => void switchTo(id)}
      onClose={() => void close()}
    />
  );
}
