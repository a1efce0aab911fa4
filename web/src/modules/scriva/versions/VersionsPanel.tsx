// The versions of the open document: take a milestone, and for each version restore,
// rename or delete it. Rows are reloaded from the back end after every change.
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button, SubmitForm } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { errorMessage } from "../../../ipc/errors";
import * as api from "../api";
import type { DocumentSnapshot } from "../api";
import { restoreVersion, takeMilestone, UnsavedChanges, versionLabel, type VersionDeps } from "../actions/versions";
import { flushSave, showRestored, withEditingPaused } from "../store";
import { DeriveForm } from "./DeriveForm";
import { PanelInput } from "./PanelInput";

const deps: VersionDeps = { flush: flushSave, createSnapshot: api.createSnapshot, restoreSnapshot: api.restoreSnapshot };

export function VersionsPanel({ documentId }: { documentId: string }) {
  const { t } = useTranslation("scriva");
  const [rows, setRows] = useState<DocumentSnapshot[] | null>(null);
  const [label, setLabel] = useState("");
  const [busy, setBusy] = useState(false);

  const failureText = (error: unknown) => (error instanceof UnsavedChanges ? t("versions.unsaved") : errorMessage(error));

  const reload = useCallback(async () => {
    const outcome = await runCommand(() => api.listSnapshots(documentId));
    setRows(outcome.ok ? outcome.value : []);
  }, [documentId]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const create = async () => {
    const outcome = await runCommand(() => takeMilestone(deps, documentId, label), { busy: setBusy, failureText });
    if (!outcome.ok) return;
    setLabel("");
    await reload();
  };

  const restore = async (snapshotId: string) => {
    const outcome = await runCommand(() => withEditingPaused(() => restoreVersion(deps, documentId, snapshotId)), { busy: setBusy, failureText });
    if (!outcome.ok) return;
    showRestored(outcome.value);
    toast.success(t("versions.restored"));
    await reload();
  };

  return (
    <aside className="flex w-80 shrink-0 flex-col gap-3 overflow-auto border-l border-line bg-panel p-4" data-testid="versions-panel" aria-label={t("versions.heading")}>
      <h2 className="text-lg font-semibold">{t("versions.heading")}</h2>
      <SubmitForm className="flex gap-2" onSubmit={create}>
        <PanelInput label={t("versions.labelField")} className="flex-1" value={label} onChange={(event) => setLabel(event.target.value)} />
        <Button type="submit" disabled={busy}>
          {t("versions.create")}
        </Button>
      </SubmitForm>
      <p className="text-xs text-muted">{t("versions.restoreNote")}</p>
      {rows !== null && rows.length === 0 && <p className="text-sm text-muted">{t("versions.empty")}</p>}
      <ul className="flex flex-col gap-2">
        {rows?.map((row) => (
          <VersionRow key={row.id} row={row} busy={busy} onRestore={() => void restore(row.id)} onChanged={reload} />
        ))}
      </ul>
      <DeriveForm documentId={documentId} />
    </aside>
  );
}

function VersionRow({ row, busy, onRestore, onChanged }: { row: DocumentSnapshot; busy: boolean; onRestore(): void; onChanged(): Promise<void> }) {
  const { t, i18n } = useTranslation("scriva");
  const [mode, setMode] = useState<"view" | "rename" | "confirmDelete">("view");
  const [name, setName] = useState(row.label ?? "");
  const date = new Intl.DateTimeFormat(i18n.language, { dateStyle: "medium", timeStyle: "medium" }).format(row.snapshot_at);

  const rename = async () => {
    const outcome = await runCommand(() => api.renameSnapshot(row.id, versionLabel(name)));
    if (!outcome.ok) return;
    setMode("view");
    await onChanged();
  };
  const remove = async () => {
    const outcome = await runCommand(() => api.deleteSnapshot(row.id));
    if (outcome.ok) await onChanged();
  };

  return (
    <li className="flex flex-col gap-1 rounded-lg border border-line p-2" data-testid="version-row">
      <p className="text-sm font-medium">{row.label ?? t(`versions.kinds.${row.kind}`)}</p>
      <p className="text-xs text-muted">
        {row.label !== null && `${t(`versions.kinds.${row.kind}`)} · `}
        {date}
      </p>
      {mode === "rename" ? (
        <SubmitForm className="flex gap-1" onSubmit={rename}>
          <PanelInput label={t("versions.renameField")} className="flex-1" autoFocus value={name} onChange={(event) => setName(event.target.value)} />
          <Button type="submit" variant="secondary">
            {t("common:actions.save")}
          </Button>
          <Button variant="ghost" onClick={() => setMode("view")}>
            {t("versions.cancel")}
          </Button>
        </SubmitForm>
      ) : mode === "confirmDelete" ? (
        <div className="flex gap-1">
          <Button variant="danger" onClick={() => void remove()}>
            {t("versions.confirmDelete")}
          </Button>
          <Button variant="ghost" onClick={() => setMode("view")}>
            {t("versions.cancel")}
          </Button>
        </div>
      ) : (
        <div className="flex flex-wrap gap-1">
          <Button variant="secondary" disabled={busy} onClick={onRestore}>
            {t("versions.restore")}
          </Button>
          <Button variant="ghost" onClick={() => setMode("rename")}>
            {t("versions.rename")}
          </Button>
          <Button variant="ghost" onClick={() => setMode("confirmDelete")}>
            {t("versions.delete")}
          </Button>
        </div>
      )}
    </li>
  );
}
