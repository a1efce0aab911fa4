// The versions of the open workbook: the shared panel and automatic-version routine, fed
// with the workbook's version commands. A restore keeps the current state first (the
// routine's guard) and then reads the whole workbook again.
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { recordLineage } from "../../lineage";
import { AutoVersionRoutine, type VersionStore } from "../../../ui/versions/autoVersionRoutine";
import type { VersionRow } from "../../../ui/versions/types";
import { refreshVersionSummaries } from "../../../ui/versions/summaries";
import { VersionsPanel } from "../../../ui/versions/VersionsPanel";
import * as api from "../api";
import type { WorkbookSession } from "../page/session";
import { tabrioErrorText } from "./errorText";
import { WORKBOOK_KIND, derivedName, toVersionRow, versionRowsWithCounts } from "./workbookVersions";

// The routine needs only the versions' times and kinds; the payloads of a large workbook
// are megabytes to carry and parse.
export const workbookVersionStore: VersionStore = {
  list: async (id) => (await api.listSnapshots(id, false)).map(toVersionRow),
  createAuto: async (id) => {
    const made = await api.autoSnapshot(id);
    return made === null ? null : toVersionRow(made);
  },
  remove: (id) => api.deleteSnapshot(id),
};

/** How long after the workbook's first frame its versions are read. */
const VERSIONS_AFTER_MS = 400;

export interface WorkbookVersionsPanelProps {
  readonly session: WorkbookSession;
  readonly open: boolean;
  onClose(): void;
  onOpenWorkbook(id: string): void;
}

export function WorkbookVersionsPanel({ session, open, onClose, onOpenWorkbook }: WorkbookVersionsPanelProps) {
  const { t } = useTranslation("tabrio");
  const [rows, setRows] = useState<VersionRow[]>([]);
  const routine = useRef<AutoVersionRoutine | null>(null);
  const [revision, setRevision] = useState(0);
  const id = session.spreadsheet.id;

  const reload = useCallback(
    async (loud: boolean) => {
      try {
        const listed = await api.listSnapshots(id);
        setRows(
          versionRowsWithCounts(listed).map(({ row, changed }) => ({
            ...row,
            detail: changed === null ? null : changed === 0 ? t("versions.sameValues") : t("versions.changed", { count: changed }),
          })),
        );
      } catch (error) {
        setRows([]);
        if (loud) throw error;
      }
      refreshVersionSummaries(WORKBOOK_KIND);
    },
    [id, t],
  );

  useEffect(() => {
    const r = new AutoVersionRoutine({
      ownerId: id,
      updatedAt: () => Number.MAX_SAFE_INTEGER,
      dirty: () => session.saver.count > 0,
      flush: () => session.saver.flush(),
      store: workbookVersionStore,
      // The rows, read with every payload for their change counts, are read only while the
      // panel is open; when it is closed a new version moves the summaries alone.
      onRevision: (n) => (setRevision(n), refreshVersionSummaries(WORKBOOK_KIND)),
    });
    routine.current = r;
    // The versions are read, and the automatic version made, a moment after the opened
    // workbook is on screen: for a large workbook they would otherwise hold back its first
    // frames. A workbook whose import is still writing its cells waits for the last of them,
    // so that its version holds every cell.
    let later: ReturnType<typeof setTimeout> | undefined;
    let frame = 0;
    let live = true;
    const startLater = () => {
      if (live) frame = requestAnimationFrame(() => (later = setTimeout(() => void r.start(), VERSIONS_AFTER_MS)));
    };
    if (session.storing) void session.complete.then(startLater, () => undefined);
    else startLater();
    return () => {
      live = false;
      cancelAnimationFrame(frame);
      clearTimeout(later);
      r.stop();
    };
  }, [id, session]);

  useEffect(() => {
    if (open) void reload(false);
  }, [open, reload, revision]);

  return (
    <VersionsPanel
      open={open}
      rows={rows}
      restoreNote={t("versions.restoreNote")}
      errorText={(e) => tabrioErrorText(e, t)}
      onClose={onClose}
      onCreate={async (label, kind) => {
        await session.saver.flush();
        await api.createSnapshot({ spreadsheet_id: id, label, kind });
        await reload(true);
      }}
      onRestore={async (versionId) => {
        await routine.current?.guard();
        await api.restoreSnapshot(versionId);
        onClose();
        await session.afterRestore();
        toast.success(t("versions.restored"));
      }}
      onRename={async (versionId, label) => {
        await api.renameSnapshot(versionId, label === "" ? null : label);
        await reload(true);
      }}
      onDelete={async (versionId) => {
        await api.deleteSnapshot(versionId);
        await reload(true);
      }}
      onDerive={async (audience) => {
        await session.saver.flush();
        const copy = await api.duplicateSpreadsheet(id, derivedName(session.spreadsheet.name, audience));
        await recordLineage({ kind: WORKBOOK_KIND, documentId: copy.id, originId: id, audience }).catch(() => undefined);
        onClose();
        toast.success(t("versions.derived", { name: copy.name }));
        onOpenWorkbook(copy.id);
      }}
    />
  );
}
