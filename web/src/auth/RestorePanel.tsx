// Restoring an encrypted backup onto this empty installation, with the backup's password
// or its 24-word phrase.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { ArchiveRestore } from "lucide-react";
import { RadioGroup } from "radix-ui";
import { chooseFile } from "../ipc/dialog";
import { inspectBackup, restoreBackup, type BackupHeader } from "../modules/backup/api";
import { BACKUP_EXTENSION, mebibytes } from "../modules/backup/sizes";
import { Button, Panel, TextField } from "../ui/controls";
import { runCommand } from "../ui/runCommand";

export function RestorePanel({ onRestored, onBack }: { onRestored(): void; onBack(): void }) {
  const { t, i18n } = useTranslation("auth");
  const [file, setFile] = useState<{ path: string; header: BackupHeader } | null>(null);
  const [useRecovery, setUseRecovery] = useState(false);
  const [secret, setSecret] = useState("");
  const [busy, setBusy] = useState(false);

  const pick = async () => {
    const outcome = await runCommand(async () => {
      const path = await chooseFile([{ name: t("restore.fileFilter"), extensions: [BACKUP_EXTENSION] }]);
      return path === null ? null : { path, header: await inspectBackup(path) };
    }, { busy: setBusy });
    if (!outcome.ok) setFile(null);
    else if (outcome.value !== null) setFile(outcome.value);
  };

  const restore = async () => {
    if (!file) return;
    const outcome = await runCommand(() => restoreBackup({ path: file.path, secret, useRecovery }), { busy: setBusy });
    setSecret("");
    if (!outcome.ok) return;
    toast.success(t("restore.success", { name: outcome.value.display_name }));
    onRestored();
  };

  return (
    <Panel className="flex flex-col gap-4" >
      <h2 className="flex items-center gap-2 text-lg font-semibold" data-testid="restore-panel">
        <ArchiveRestore className="h-5 w-5" />
        {t("restore.title")}
      </h2>
      <div>
        <Button variant="secondary" disabled={busy} onClick={() => void pick()}>
          {t("restore.pickFile")}
        </Button>
      </div>
      {file && (
        <p className="text-sm" data-testid="restore-file-info">
          {t("restore.fileInfo", {
            date: new Date(file.header.createdAt).toLocaleString(i18n.language),
            size: mebibytes(file.header.payloadSize),
          })}
        </p>
      )}
      <RadioGroup.Root
        className="flex gap-4"
        value={useRecovery ? "phrase" : "password"}
        onValueChange={(value) => setUseRecovery(value === "phrase")}
      >
        {(["password", "phrase"] as const).map((value) => (
          <label key={value} className="flex items-center gap-2 text-sm">
            <RadioGroup.Item value={value} className="flex h-4 w-4 items-center justify-center rounded-full border border-line bg-panel">
              <RadioGroup.Indicator className="h-2 w-2 rounded-full bg-accent" />
            </RadioGroup.Item>
            {t(value === "password" ? "restore.usePassword" : "restore.usePhrase")}
          </label>
        ))}
      </RadioGroup.Root>
      <TextField label={t("restore.secret")} type="password" value={secret} onChange={(e) => setSecret(e.target.value)} />
      <div className="flex gap-2">
        <Button disabled={!file || secret.trim() === "" || busy} onClick={() => void restore()}>
          {t("restore.submit")}
        </Button>
        <Button variant="ghost" onClick={onBack}>
          {t("restore.back")}
        </Button>
      </div>
    </Panel>
  );
}
