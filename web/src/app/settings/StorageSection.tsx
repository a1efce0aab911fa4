// The profile page's data storage: where the data lives, moving it to another folder (the
// program closes once the move is done), cleaning what a move left behind, and the manual
// procedure through the pointer file.
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Dialog } from "radix-ui";
import { toast } from "sonner";
import { chooseFolder } from "../../ipc/dialog";
import { APP_ERRORS } from "../../ipc/errors";
import { cleanupResiduals, relocateStorage, storageInfo, type StorageInfo } from "../../storage/api";
import { Button, Panel } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { setProfileView } from "../gate";
import { openInSystemExplorer } from "../api";

/** The pointer file's example content, for the manual procedure. */
export function pointerExample(defaultDataDir: string): string {
  const example = /^[A-Za-z]:/.test(defaultDataDir) ? "D:\\varelix-data" : "/Users/me/varelix-data";
  return JSON.stringify({ version: 1, data_dir: example }, null, 2);
}

const LEAVE_AFTER_FAILURE_MS = 1_500;

export function StorageSection() {
  const { t } = useTranslation("settings");
  const [info, setInfo] = useState<StorageInfo | null>(null);
  const [target, setTarget] = useState<string | null>(null);
  const [moving, setMoving] = useState(false);

  const read = useCallback(() => storageInfo().then(setInfo, () => undefined), []);
  useEffect(() => void read(), [read]);

  const choose = () =>
    void runCommand(async () => {
      const folder = await chooseFolder(t("storage.chooseTitle"));
      if (folder !== null) setTarget(folder);
    });

  const move = async () => {
    if (target === null) return;
    setMoving(true);
    try {
      await relocateStorage(target);
    } catch (error) {
      toast.error(t(APP_ERRORS.is(error) && error.kind === "InvalidInput" ? "storage.relocateErrorInvalidPath" : "storage.relocateErrorGeneric"));
      setTimeout(() => setProfileView(false), LEAVE_AFTER_FAILURE_MS);
    }
  };

  const clean = async () => {
    try {
      const count = await cleanupResiduals();
      toast.success(count > 0 ? t("storage.residualsCleanedToast", { count }) : t("storage.residualsCleanedNoneToast"));
      await read();
    } catch {
      toast.error(t("storage.residualsCleanErrorToast"));
    }
  };

  const copy = (text: string) =>
    navigator.clipboard.writeText(text).then(
      () => toast.success(t("storage.copied")),
      () => toast.error(t("storage.copyFailed")),
    );

  if (!info) return null;
  const example = pointerExample(info.defaultDataDir);
  return (
    <Panel>
      <section id="storage" data-testid="storage-section" className="flex flex-col gap-3">
        <h2 className="text-lg font-semibold">{t("storage.title")}</h2>
        <p className="flex flex-wrap items-center gap-2 text-sm">
          <span className="break-all">{info.currentDataDir}</span>
          <span className="rounded bg-page px-1 text-xs">{info.isCustom ? t("storage.custom") : t("storage.default")}</span>
        </p>
        <div className="flex flex-wrap gap-2">
          <Button variant="ghost" onClick={() => void runCommand(() => openInSystemExplorer(info.currentDataDir))}>
            {t("storage.open")}
          </Button>
          <Button variant="secondary" onClick={choose}>
            {t("storage.changeButton")}
          </Button>
        </div>
        {info.hasResidualsAtDefault && (
          <div className="flex flex-col gap-2 rounded-md border border-line p-3 text-sm">
            <p>{t("storage.residualsText")}</p>
            <Button variant="secondary" className="self-start" onClick={() => void clean()}>
              {t("storage.residualsClean")}
            </Button>
          </div>
        )}
        <details className="text-sm">
          <summary className="cursor-pointer">{t("storage.manualTitle")}</summary>
          <div className="mt-2 flex flex-col gap-2">
            <p>{t("storage.manualPointer")}</p>
            <code className="rounded bg-page px-2 py-1 break-all">{info.configFilePath}</code>
            <Button variant="ghost" className="self-start" onClick={() => void copy(info.configFilePath)}>
              {t("storage.copy")}
            </Button>
            <p>{t("storage.manualExample")}</p>
            <pre className="rounded bg-page px-2 py-1">{example}</pre>
            <Button variant="ghost" className="self-start" onClick={() => void copy(example)}>
              {t("storage.copy")}
            </Button>
          </div>
        </details>
      </section>
      {target !== null && (
        <Dialog.Root open onOpenChange={(next) => !next && !moving && setTarget(null)}>
          <Dialog.Portal>
            <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
            <Dialog.Content className="fixed top-1/2 left-1/2 z-50 flex w-[30rem] max-w-[92vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 rounded-xl border border-line bg-panel p-6 font-ui text-ink shadow-lg">
              <Dialog.Title className="text-lg font-semibold">{t("storage.confirmTitle")}</Dialog.Title>
              <Dialog.Description className="text-sm">{t("storage.confirmText", { path: target })}</Dialog.Description>
              <div className="flex justify-end gap-2">
                <Button variant="ghost" disabled={moving} onClick={() => setTarget(null)}>
                  {t("storage.cancel")}
                </Button>
                <Button disabled={moving} onClick={() => void move()}>
                  {moving ? t("storage.moving") : t("storage.confirm")}
                </Button>
              </div>
            </Dialog.Content>
          </Dialog.Portal>
        </Dialog.Root>
      )}
    </Panel>
  );
}
