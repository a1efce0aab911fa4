// The application frame: top bar, the current module's page, and the frame's own
// listeners and overlays (global keys, the frame's commands, the global search, files opened
// through the system, help, the tasks and overlays the modules declare, updates and problem
// reports).
import { Suspense, useCallback, useEffect, useLayoutEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { listen } from "../../ipc/events";
import { chooseFile } from "../../ipc/dialog";
import { grantFileAccess, takeQueuedFiles } from "../api";
import { installGlobalKeys } from "../globalKeys";
import { useOverlays, type Overlay } from "../overlays";
import { frameTasks, modules, navigableModules } from "../moduleContract";
import { OPEN_FILE_EVENT, openDialogFilters, openPath, takeOpenedFiles, type IntakeEffects } from "../openedFiles";
import { useRoutes } from "../routes";
import { TextPromptHost } from "../../ui/promptText";
import { NAMESPACES } from "../../i18n/namespaces";
import { runCommand, toastFailure } from "../../ui/runCommand";
import { useFrameCommands } from "../palette/useFrameCommands";
import { ProblemReportDialog } from "../report/ProblemReportDialog";
import { GlobalSearchDialog } from "../search/GlobalSearchDialog";
import { UpdateBanner } from "../updates/UpdateBanner";
import { useUpdateChecks } from "../updates/useUpdateChecks";
import { HelpDialog } from "./HelpDialog";
import { ModuleOutlet } from "./ModuleOutlet";
import { QuickCreateButton } from "./QuickCreateButton";
import { ReminderNotices } from "./ReminderNotices";
import { loadPage, preloadInTurn } from "./preload";
import { TopBar } from "./TopBar";

const CAPTURE_EVENTS: Readonly<Record<string, Overlay>> = { "varelix:action-capture": "actionCapture", "varelix:note-capture": "noteCapture" };

export function Frame() {
  const { t, i18n } = useTranslation("shell");
  const route = useRoutes((s) => s.route);
  // Texts are looked up when a toast is shown, so a change of language neither leaves them
  // stale nor subscribes and takes the queue again.
  const latestT = useRef(t);
  latestT.current = t;

  const effects = useCallback(
    (): IntakeEffects => ({
      take: takeQueuedFiles,
      navigateDeep: (module, target) => useRoutes.getState().navigateDeep(module, target),
      refused: (name) => toast.error(latestT.current("start.openRefused", { name })),
      onlyFirst: (name) => toast.info(latestT.current("start.openOnlyFirst", { name })),
      unsupported: (name) => toast.error(latestT.current("start.openUnsupported", { name })),
      failed: toastFailure,
    }),
    [],
  );

  useEffect(() => installGlobalKeys(useOverlays.getState().show), []);
  // The captures' window events (the palette's commands, the home page's button) open their
  // overlay here, so that none is lost while the modules' dialogs are still loading.
  useEffect(() => {
    const opens = Object.entries(CAPTURE_EVENTS).map(([event, overlay]) => {
      const show = () => useOverlays.getState().show(overlay);
      window.addEventListener(event, show);
      return () => window.removeEventListener(event, show);
    });
    return () => opens.forEach((release) => release());
  }, []);
  useFrameCommands();
  useUpdateChecks();
  // Started before the pages' own effects (a page whose code is loaded is drawn with the frame,
  // and its effects run first): a task such as the removal of interrupted imports has begun
  // before any page asks for what it guards.
  useLayoutEffect(() => {
    const notices = {
      success: (text: string) => void toast.success(text),
      error: (ns: string, key: string, options?: { values?: Readonly<Record<string, string | number>>; lasting?: boolean }) =>
        void i18n.loadNamespaces(ns).then(() => toast.error(i18n.t(key, { ns, ...options?.values }), options?.lasting ? { duration: Infinity } : undefined)),
    };
    const stops = frameTasks().map((start) => start(notices));
    return () => stops.forEach((stop) => stop());
  }, [i18n]);

  // Once the frame is shown, every text and every page's code, before they are asked for.
  useEffect(
    () =>
      preloadInTurn([
        () => i18n.loadNamespaces([...NAMESPACES]),
        ...navigableModules().flatMap(({ route, page }) => (page ? [() => loadPage(route, page)] : [])),
      ]),
    [i18n],
  );

  useEffect(() => {
    const release = listen("app://open-files", () => void takeOpenedFiles(effects()));
    // Files queued before the page was ready announced themselves to nobody: take them now.
    void takeOpenedFiles(effects());
    return release;
  }, [effects]);

  const openFromDialog = useCallback(
    () =>
      runCommand(async () => {
        const path = await chooseFile(openDialogFilters(useRoutes.getState().route, (key) => latestT.current(`openDialog.${key}`)));
        if (path === null) return;
        await grantFileAccess(path);
        openPath(path, effects());
      }),
    [effects],
  );

  useEffect(() => {
    const open = () => void openFromDialog();
    window.addEventListener(OPEN_FILE_EVENT, open);
    return () => window.removeEventListener(OPEN_FILE_EVENT, open);
  }, [openFromDialog]);

  return (
    <div className="flex h-full flex-col bg-page font-ui text-ink" data-testid="app-frame">
      <TopBar onOpenFile={() => void openFromDialog()} />
      <ReminderNotices />
      <main className="min-h-0 flex-1 overflow-auto">
        <ModuleOutlet route={route} />
      </main>
      <QuickCreateButton route={route} />
      <HelpDialog />
      {/* Their texts load when they first show; the frame does not wait for them. */}
      <Suspense fallback={null}>
        <GlobalSearchDialog />
      </Suspense>
      <ProblemReportDialog />
      <Suspense fallback={null}>
        <UpdateBanner />
      </Suspense>
      <Suspense fallback={null}>
        {modules().map(({ route, frame }) => {
          const Overlay = frame?.overlay;
          return Overlay ? <Overlay key={route} /> : null;
        })}
      </Suspense>
      <TextPromptHost />
    </div>
  );
}

