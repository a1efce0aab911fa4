// Derives a separate document for another audience from the open one, then opens it.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { errorMessage } from "../../../ipc/errors";
import { Button, SubmitForm } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { recordLineage } from "../../lineage";
import * as api from "../api";
import { audienceOf, deriveDocument, type DeriveDeps } from "../actions/derive";
import { UnsavedChanges } from "../actions/versions";
import { flushSave, openCreated, withEditingPaused } from "../store";
import { PanelInput } from "./PanelInput";

const deps: DeriveDeps = { flush: flushSave, getDocument: api.getDocument, createDocument: api.createDocument, recordLineage };

export function DeriveForm({ documentId }: { documentId: string }) {
  const { t } = useTranslation("scriva");
  const [typed, setTyped] = useState("");
  const [busy, setBusy] = useState(false);
  const audience = audienceOf(typed);

  const derive = async () => {
    if (audience === null) return;
    const outcome = await runCommand(() => withEditingPaused(() => deriveDocument(deps, documentId, audience)), {
      busy: setBusy,
      failureText: (error) => (error instanceof UnsavedChanges ? t("versions.unsaved") : errorMessage(error)),
    });
    if (!outcome.ok) return;
    const { document, lineageFailure } = outcome.value;
    setTyped("");
    openCreated(document);
    toast.success(t("derive.created", { title: document.title }));
    if (lineageFailure !== null) toast.error(t("derive.lineageFailed", { error: errorMessage(lineageFailure) }));
  };

  return (
    <SubmitForm className="flex flex-col gap-2 border-t border-line pt-3" onSubmit={derive}>
      <h3 className="text-sm font-semibold">{t("derive.heading")}</h3>
      <PanelInput label={t("derive.audience")} value={typed} onChange={(event) => setTyped(event.target.value)} />
      {typed.trim() !== "" && audience === null && <p className="text-xs text-danger">{t("derive.audienceProblem")}</p>}
      <Button type="submit" variant="secondary" disabled={busy || audience === null}>
        {t("derive.create")}
      </Button>
    </SubmitForm>
  );
}
