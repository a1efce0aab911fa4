// The profile page's personal data export: gathers everything, offers the save dialog, and
// hands the archive to the page as a download when the dialog or the write fails.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { chooseSavePath, writeBinaryFile } from "../../ipc/dialog";
import { errorMessage } from "../../ipc/errors";
import { Button, Panel } from "../../ui/controls";
import { backendReads, buildExportArchive, exportFileName, gatherExport } from "./dataExport";

function download(bytes: Uint8Array, name: string): void {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: "application/zip" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

/** Where the archive went: written where the user chose, handed to the page, or nowhere (cancelled). */
export type SaveOutcome = "written" | "downloaded" | "cancelled";

/** Writes where the user chooses; a failed dialog or write hands the archive to the page instead. */
export async function saveArchive(
  bytes: Uint8Array,
  name: string,
  io: { choose: typeof chooseSavePath; write: typeof writeBinaryFile; download: typeof download } = { choose: chooseSavePath, write: writeBinaryFile, download },
): Promise<SaveOutcome> {
  try {
    const path = await io.choose(name, [{ name: "ZIP", extensions: ["zip"] }]);
    if (path === null) return "cancelled";
    await io.write(path, bytes);
    return "written";
  } catch {
    io.download(bytes, name);
    return "downloaded";
  }
}

export function DataExportSection() {
  const { t } = useTranslation("settings");
  const [busy, setBusy] = useState(false);

  const run = async () => {
    setBusy(true);
    try {
      const now = new Date();
      const archive = await buildExportArchive(await gatherExport(backendReads(), now.getTime()), now);
      const name = exportFileName(now);
      // A cancelled dialog saved nothing, and says nothing.
      if ((await saveArchive(archive, name)) !== "cancelled") toast.success(t("dataExport.success", { name }));
    } catch (error) {
      toast.error(t("dataExport.failed", { error: errorMessage(error) }));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Panel>
      <section id="data-export" className="flex flex-col gap-3">
        <h2 className="text-lg font-semibold">{t("dataExport.title")}</h2>
        <p className="text-sm text-muted">{t("dataExport.hint")}</p>
        <Button className="self-start" disabled={busy} onClick={() => void run()}>
          {busy ? t("dataExport.running") : t("dataExport.button")}
        </Button>
      </section>
    </Panel>
  );
}
