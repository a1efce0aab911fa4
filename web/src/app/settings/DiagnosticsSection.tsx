// The profile page's diagnostics: the database's sizes and the module counts, a copy of them
// for a support request, and the log and data folders opened in the system's file manager.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { storageDiagnostics, type StorageDiagnostics } from "../../storage/api";
import { Button, Panel } from "../../ui/controls";
import { runCommand } from "../../ui/runCommand";
import { logDir, openInSystemExplorer } from "../api";
import type { DiagnosticCount } from "../moduleContract";
import { INSTALLED_VERSION } from "../updates/updateState";
import { diagnosticText, formatBytes, readModuleCounts } from "./diagnostics";

export function DiagnosticsSection() {
  const { t, i18n } = useTranslation("settings");
  const [storage, setStorage] = useState<StorageDiagnostics | null>(null);
  const [counts, setCounts] = useState<readonly DiagnosticCount[] | null>(null);

  useEffect(() => {
    let live = true;
    storageDiagnostics().then((read) => live && setStorage(read), () => undefined);
    void readModuleCounts().then((read) => live && setCounts(read));
    return () => {
      live = false;
    };
  }, []);

  const copy = async () => {
    const text = diagnosticText(new Date(), INSTALLED_VERSION, navigator.userAgent, storage, counts ?? [], (count) => t(count.labelKey));
    try {
      await navigator.clipboard.writeText(text);
      toast.success(t("diagnostics.copied"));
    } catch {
      toast.error(t("diagnostics.copyFailed"));
    }
  };

  const size = (bytes: number | undefined) => (bytes === undefined ? "—" : formatBytes(bytes, i18n.language));
  const rows: [string, string][] = [
    [t("diagnostics.dataDir"), storage?.dataDir ?? "—"],
    [t("diagnostics.dbSize"), size(storage?.dbSizeBytes)],
    [t("diagnostics.walSize"), size(storage?.dbWalSizeBytes)],
    [t("diagnostics.shmSize"), size(storage?.dbShmSizeBytes)],
    [t("diagnostics.total"), size(storage?.dbTotalBytes)],
    ...(counts ?? []).map((count): [string, string] => [t(count.labelKey), count.count === null ? "—" : String(count.count)]),
  ];

  return (
    <Panel>
      <section id="diagnostics" data-testid="diagnostics-section" className="flex flex-col gap-3">
        <h2 className="text-lg font-semibold">{t("diagnostics.title")}</h2>
        <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
          {rows.map(([label, value]) => (
            <div key={label} className="contents">
              <dt className="text-muted">{label}</dt>
              <dd className="break-all">{value}</dd>
            </div>
          ))}
        </dl>
        <div className="flex flex-wrap gap-2">
          <Button variant="secondary" onClick={() => void copy()}>
            {t("diagnostics.copy")}
          </Button>
          <Button variant="ghost" onClick={() => void runCommand(async () => openInSystemExplorer(await logDir()))}>
            {t("diagnostics.openLogs")}
          </Button>
          <Button variant="ghost" disabled={!storage} onClick={() => storage && void runCommand(() => openInSystemExplorer(storage.dataDir))}>
            {t("diagnostics.openData")}
          </Button>
        </div>
      </section>
    </Panel>
  );
}
