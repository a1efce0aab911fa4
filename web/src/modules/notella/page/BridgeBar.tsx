// The bridges of the open note: each artefact opens on its own module's page, a bridge can
// be removed, and "Lier à…" bridges the note to a document, workbook, event or file.
import { memo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Calendar, FileText, Folder, Link2, Sheet, X, type LucideIcon } from "lucide-react";
import { useRoutes } from "../../../app/routes";
import { Button } from "../../../ui/controls";
import type { ArtefactKind, Note, NoteBridge } from "../api";
import { bridgeTarget } from "../bridges";
import { removeBridge, useNotella } from "../store";
import { BridgeDialog } from "./BridgeDialog";

const ICONS: Readonly<Record<ArtefactKind, LucideIcon>> = {
  scriva_document: FileText,
  tabrio_spreadsheet: Sheet,
  tabrio_cell: Sheet,
  foldane_file: FileText,
  foldane_folder: Folder,
  kalora_event: Calendar,
};


const NONE = [] as const;
export const BridgeBar = memo(function BridgeBar({ note }: { note: Note }) {
  const { t } = useTranslation("notella");
  const bridges = useNotella((s) => s.details?.bridges) ?? NONE;
  const busy = useNotella((s) => s.busy);
  const [picking, setPicking] = useState(false);
  return (
    <section aria-label={t("bridges.heading")} className="flex flex-col gap-1.5" data-testid="note-bridges">
      <div className="flex items-center gap-2">
        <h2 className="text-sm font-medium">{t("bridges.heading")}</h2>
        <Button variant="secondary" className="px-2 py-1" disabled={busy} onClick={() => setPicking(true)}>
          <Link2 className="h-3.5 w-3.5" />
          {t("bridges.add")}
        </Button>
      </div>
      {bridges.length === 0 ? (
        <p className="text-xs text-muted">{t("bridges.none")}</p>
      ) : (
        <ul className="flex flex-wrap gap-1.5">
          {bridges.map((bridge) => (
            <BridgeChip key={bridge.id} noteId={note.id} bridge={bridge} />
          ))}
        </ul>
      )}
      {picking && <BridgeDialog note={note} onClose={() => setPicking(false)} />}
    </section>
  );
});

function BridgeChip({ noteId, bridge }: { noteId: string; bridge: NoteBridge }) {
  const { t } = useTranslation("notella");
  const busy = useNotella((s) => s.busy);
  const Icon = ICONS[bridge.artefact_kind];
  const label = bridge.label ?? bridge.artefact_ref;
  const open = () => {
    const { route, target } = bridgeTarget(bridge.artefact_kind, bridge.artefact_ref);
    useRoutes.getState().navigateDeep(route, target);
  };
  return (
    <li className="inline-flex items-center gap-1 rounded-md border border-line text-xs" data-testid="note-bridge">
      <button type="button" className="inline-flex items-center gap-1 px-2 py-1 hover:bg-page" title={t(`bridges.kinds.${bridge.artefact_kind}`)} aria-label={t("bridges.open", { label, kind: t(`bridges.kinds.${bridge.artefact_kind}`) })} onClick={open}>
        <Icon className="h-3.5 w-3.5 text-muted" />
        {label}
      </button>
      <button type="button" disabled={busy} className="px-1 py-1 text-muted hover:text-ink" aria-label={t("bridges.remove", { label })} title={t("bridges.remove", { label })} onClick={() => void removeBridge(noteId, bridge)}>
        <X className="h-3 w-3" />
      </button>
    </li>
  );
}
