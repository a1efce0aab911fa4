// The versions of the open deck: the shared panel and automatic-version routine over the
// deck-version commands. A list that cannot be read is shown as a failure, not as no versions.
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../../../ipc/errors";
import { AutoVersionRoutine } from "../../../ui/versions/autoVersionRoutine";
import { refreshVersionSummaries } from "../../../ui/versions/summaries";
import type { VersionRow } from "../../../ui/versions/types";
import { VersionsPanel } from "../../../ui/versions/VersionsPanel";
import * as api from "../api";
import { deriveDeck, flushSave, isDirty, showRestored } from "../page/store";
import { DECK_KIND, describeSnapshots, toVersionEntry, type SlideChanges } from "./deckVersions";
import { deckVersionStore } from "./versionStore";

export interface DeckVersionsPanelProps {
  readonly deckId: string;
  readonly open: boolean;
  onClose(): void;
}

export function DeckVersionsPanel({ deckId, open, onClose }: DeckVersionsPanelProps) {
  const { t } = useTranslation("deckaro");
  const [rows, setRows] = useState<VersionRow[]>([]);
  const [listError, setListError] = useState<string | null>(null);
  const [revision, setRevision] = useState(0);
  const routine = useRef<AutoVersionRoutine | null>(null);

  const detail = useCallback(
    (changes: SlideChanges | null) => {
      if (changes === null) return null;
      const parts = [
        ...(changes.changed ? [t("versions.changed", { count: changes.changed })] : []),
        ...(changes.added ? [t("versions.added", { count: changes.added })] : []),
        ...(changes.removed ? [t("versions.removed", { count: changes.removed })] : []),
        ...(changes.frame ? [t("versions.frame")] : []),
      ];
      return parts.length ? parts.join(", ") : t("versions.same");
    },
    [t],
  );

  const reload = useCallback(async () => {
    try {
      const listed = await api.listDeckSnapshots(deckId);
      setRows(describeSnapshots(listed).map(({ snapshot, changes }) => ({ ...toVersionEntry(snapshot), detail: detail(changes) })));
      setListError(null);
    } catch (error) {
      setRows([]);
      setListError(errorMessage(error));
    }
    refreshVersionSummaries(DECK_KIND);
  }, [deckId, detail]);

  useEffect(() => {
    const r = new AutoVersionRoutine({
      ownerId: deckId,
      updatedAt: () => Number.MAX_SAFE_INTEGER,
      dirty: isDirty,
      flush: async () => void (await flushSave()),
      store: deckVersionStore,
      onRevision: (n) => (setRevision(n), refreshVersionSummaries(DECK_KIND)),
    });
    routine.current = r;
    void r.start();
    return () => r.stop();
  }, [deckId]);

  useEffect(() => {
    if (open) void reload();
  }, [open, reload, revision]);

  const afterAction = async () => {
    await reload();
  };

  return (
    <div className="flex max-w-sm flex-col">
      {open && listError !== null && (
        <p role="alert" className="m-2 rounded border border-danger p-2 text-sm text-danger" data-testid="versions-list-error">
          {t("versions.listFailed", { error: listError })}
        </p>
      )}
      <VersionsPanel
        open={open}
        rows={rows}
        restoreNote={t("versions.restoreNote")}
        errorText={errorMessage}
        onClose={onClose}
        onCreate={async (label, kind) => {
          await flushSave();
          await api.createDeckSnapshot({ deck_id: deckId, label, kind });
          await afterAction();
        }}
        onRestore={async (id) => {
          await routine.current?.guard();
          const deck = await api.restoreDeckSnapshot(id);
          showRestored(deck);
          await afterAction();
        }}
        onRename={async (id, label) => {
          await api.renameDeckSnapshot(id, label === "" ? null : label);
          await afterAction();
        }}
        onDelete={async (id) => {
          await api.deleteDeckSnapshot(id);
          await afterAction();
        }}
        onDerive={async (audience) => {
          await flushSave();
          onClose();
          await deriveDeck(audience, (name) => t("versions.derived", { name }));
        }}
      />
    </div>
  );
}
