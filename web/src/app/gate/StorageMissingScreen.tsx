// Shown when the configured data folder is on a volume that is not there: try again,
// point at another folder, or go back to the default one. Both changes end the program,
// which reads the new place at its next start.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { HardDrive } from "lucide-react";
import { resetStoragePointer, setStoragePointer, type StorageInfo } from "../../storage/api";
import { Button, CheckField, Panel, TextField } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { GateScreen } from "./GateScreen";

export function StorageMissingScreen({ info, onRetry }: { info: StorageInfo | null; onRetry(): void }) {
  const { t } = useTranslation("auth");
  const [path, setPath] = useState("");
  const [acknowledged, setAcknowledged] = useState(false);
  const [closing, setClosing] = useState(false);

  const change = (call: () => Promise<unknown>) => runCommand(call, { busy: setClosing, keepBusyOnSuccess: true });

  if (closing) {
    return (
      <GateScreen testId="storage-missing">
        <p className="pt-16 text-center">{t("storageMissing.closing")}</p>
      </GateScreen>
    );
  }

  return (
    <GateScreen testId="storage-missing">
      <Panel className="flex flex-col gap-3">
        <h1 className="flex items-center gap-2 text-xl font-semibold">
          <HardDrive className="h-5 w-5" />
          {t("storageMissing.title")}
        </h1>
        <p>{t("storageMissing.text")}</p>
        {info && <p className="break-all font-mono text-sm">{t("storageMissing.folder", { path: info.currentDataDir })}</p>}
        <div>
          <Button onClick={onRetry}>{t("storageMissing.retry")}</Button>
        </div>
      </Panel>
      <Panel className="flex flex-col gap-3">
        <TextField
          label={t("storageMissing.repointLabel")}
          placeholder={t("storageMissing.repointPlaceholder")}
          value={path}
          onChange={(event) => setPath(event.target.value)}
        />
        <div>
          <Button
            variant="secondary"
            disabled={path.trim() === ""}
            onClick={() => void change(() => setStoragePointer(path.trim()))}
          >
            {t("storageMissing.repointSubmit")}
          </Button>
        </div>
      </Panel>
      <Panel className="flex flex-col gap-3">
        <h2 className="font-semibold">{t("storageMissing.resetTitle")}</h2>
        {info && <p className="break-all text-sm text-muted">{t("storageMissing.resetHint", { path: info.defaultDataDir })}</p>}
        <CheckField checked={acknowledged} onChange={setAcknowledged}>
          {t("storageMissing.resetAck")}
        </CheckField>
        <div>
          <Button variant="danger" disabled={!acknowledged} onClick={() => void change(resetStoragePointer)}>
            {t("storageMissing.resetSubmit")}
          </Button>
        </div>
      </Panel>
    </GateScreen>
  );
}
