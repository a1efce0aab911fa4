// The help dialog: the global shortcuts, and the offline guide's page for the current route.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { BookOpen, X } from "lucide-react";
import { Dialog } from "radix-ui";
import { errorMessage } from "../../ipc/errors";
import { openHelp } from "../api";
import { SHOW_HELP_EVENT } from "../globalKeys";
import { guidePageForRoute } from "../helpPages";
import { useRoutes } from "../routes";
import { Button } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";

export function HelpDialog() {
  const { t, i18n } = useTranslation("shell");
  const [open, setOpen] = useState(false);
  const route = useRoutes((s) => s.route);

  useEffect(() => {
    const show = () => setOpen(true);
    window.addEventListener(SHOW_HELP_EVENT, show);
    return () => window.removeEventListener(SHOW_HELP_EVENT, show);
  }, []);

  const openGuide = () =>
    runCommand(() => openHelp(guidePageForRoute(route, i18n.language ?? "fr"), null), {
      failureText: (error) => t("help.openFailed", { error: errorMessage(error) }),
    });

  const shortcuts: [string, string][] = [
    ["Ctrl+K", t("help.palette")],
    ["Ctrl+Shift+F", t("help.globalSearch")],
    ["Ctrl+Shift+A", t("help.actionCapture")],
    ["Ctrl+Z / Ctrl+Y", t("help.undoRedo")],
    ["Ctrl++ / Ctrl+-", t("help.zoom")],
    ["Ctrl+0", t("help.zoomReset")],
    ["F1", t("help.thisHelp")],
  ];

  return (
    <Dialog.Root open={open} onOpenChange={setOpen}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 bg-black/40" />
        <Dialog.Content
          data-testid="help-dialog"
          className="fixed top-1/2 left-1/2 flex w-[32rem] max-w-[90vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-line bg-panel p-6 font-ui text-ink shadow-lg"
        >
          <div className="flex items-center justify-between">
            <Dialog.Title className="text-lg font-semibold">{t("help.title")}</Dialog.Title>
            <Dialog.Close asChild>
              <Button variant="ghost" aria-label={t("common:actions.close")}>
                <X className="h-4 w-4" />
              </Button>
            </Dialog.Close>
          </div>
          <Dialog.Description className="text-sm text-muted">{t("help.shortcutsTitle")}</Dialog.Description>
          <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
            {shortcuts.map(([keys, text]) => (
              <div key={keys} className="contents">
                <dt className="font-mono">{keys}</dt>
                <dd>{text}</dd>
              </div>
            ))}
          </dl>
          <p className="text-sm">
            <strong>{t("help.palette")}</strong> — {t("help.paletteText")}
          </p>
          <p className="text-sm">
            <strong>{t("help.globalSearch")}</strong> — {t("help.globalSearchText")}
          </p>
          <div>
            <Button onClick={() => void openGuide()}>
              <BookOpen className="h-4 w-4" />
              {t("help.openGuide")}
            </Button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
