// Bridges the open note to an artefact of another module: the user picks the kind, types to
// find the artefact, and clicks it. A failure stays in the dialog.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Dialog } from "radix-ui";
import { errorMessage } from "../../../ipc/errors";
import { Button, TextField } from "../../../ui/controls";
import type { Note } from "../api";
import { findArtefacts, needsQuery, PICK_SOURCES, type Artefact, type PickSource } from "../bridgeSources";
import { bridgeTo, useNotella } from "../store";

const FIND_DELAY_MS = 200;

export function BridgeDialog({ note, onClose }: { note: Note; onClose(): void }) {
  const { t } = useTranslation("notella");
  const busy = useNotella((s) => s.busy);
  const [source, setSource] = useState<PickSource>("document");
  const [typed, setTyped] = useState("");
  const [found, setFound] = useState<Artefact[] | null>(null);
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    let fresh = true;
    setFound(null);
    const timer = setTimeout(() => {
      findArtefacts(source, typed).then(
        (artefacts) => fresh && (setFound(artefacts), setProblem(null)),
        (error: unknown) => fresh && (setFound([]), setProblem(`${t("bridges.findFailed")} : ${errorMessage(error)}`)),
      );
    }, FIND_DELAY_MS);
    return () => {
      fresh = false;
      clearTimeout(timer);
    };
  }, [source, typed, t]);

  const pick = async (artefact: Artefact) => {
    if (await bridgeTo(note.id, artefact.kind, artefact.ref, artefact.label)) onClose();
  };

  return (
    <Dialog.Root open onOpenChange={(open) => open || onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content data-testid="bridge-dialog" className="fixed top-1/2 left-1/2 z-50 flex w-[30rem] max-w-[90vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 rounded-xl border border-line bg-panel p-5 font-ui text-ink shadow-lg">
          <Dialog.Title className="text-lg font-semibold">{t("bridges.dialogTitle")}</Dialog.Title>
          <Dialog.Description className="truncate text-sm text-muted">{note.title}</Dialog.Description>
          <div role="tablist" className="flex gap-1">
            {PICK_SOURCES.map((name) => (
              <Button key={name} role="tab" aria-selected={source === name} variant={source === name ? "secondary" : "ghost"} className="px-2 py-1" onClick={() => setSource(name)}>
                {t(`bridges.sources.${name}`)}
              </Button>
            ))}
          </div>
          <TextField label={t("bridges.find")} value={typed} maxLength={500} autoFocus onChange={(event) => setTyped(event.target.value)} />
          {found === null ? (
            <p className="text-sm text-muted">{t("common:loading.default")}</p>
          ) : found.length === 0 ? (
            <p className="text-sm text-muted">{needsQuery(source) && typed.trim() === "" ? t("bridges.typeToFind") : t("bridges.nothing")}</p>
          ) : (
            <ul role="listbox" aria-label={t("bridges.dialogTitle")} className="flex max-h-72 flex-col overflow-y-auto">
              {found.map((artefact) => (
                <li key={`${artefact.kind}-${artefact.ref}`}>
                  <button type="button" role="option" aria-selected={false} disabled={busy} className="w-full truncate rounded px-2 py-1.5 text-left text-sm hover:bg-page disabled:opacity-50" onClick={() => void pick(artefact)}>
                    {artefact.label}
                  </button>
                </li>
              ))}
            </ul>
          )}
          {problem && (
            <p role="alert" className="text-sm text-danger">
              {problem}
            </p>
          )}
          <div className="flex justify-end">
            <Button variant="secondary" onClick={onClose}>
              {t("bridges.close")}
            </Button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
