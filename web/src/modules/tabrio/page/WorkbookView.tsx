// An open workbook: toolbar, formula bar, the grid of the active sheet and the sheet tabs.
// User actions are small functions over the session; the page keeps only what the screen
// shows (selection, the text being typed).
import { Redo2, Undo2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { errorMessage } from "../../../ipc/errors";
import { Button } from "../../../ui/controls";
import type { StructuralChange } from "../references/mapping";
import { SettingsUnavailable } from "../settings/settingsStore";
import { FormulaInput } from "./FormulaInput";
import { NameBox } from "./NameBox";
import { type Editing, Grid } from "./Grid";
import { SheetTabs } from "./SheetTabs";
import { type CopiedBlock, type Selection, blockAsTsv, moveSelection, pasteEdits, rectOf, single, tsvAsTexts } from "./selection";
import type { WorkbookSession } from "./session";
import { WorkbookVersionsPanel } from "../versions/WorkbookVersionsPanel";
import { WorkbookExportMenu } from "../exchange/WorkbookExchange";

export interface WorkbookViewProps {
  readonly session: WorkbookSession;
  readonly versionsOpen: boolean;
  onToggleVersions(): void;
  onOpenWorkbook(id: string): void;
  onClose(): void;
}

/** The change a toolbar button asks for, over the selected rows or columns. */
export function changeForSelection(selection: Selection, axis: StructuralChange["axis"], mode: StructuralChange["mode"]): StructuralChange {
  const r = rectOf(selection);
  return axis === "row" ? { axis, mode, index: r.r1, count: r.r2 - r.r1 + 1 } : { axis, mode, index: r.c1, count: r.c2 - r.c1 + 1 };
}

export function WorkbookView({ session, versionsOpen, onToggleVersions, onOpenWorkbook, onClose }: WorkbookViewProps) {
  const { t } = useTranslation("tabrio");
  const revision = useSyncExternalStore(session.subscribe, session.getRevision);
  const [selection, setSelection] = useState<Selection>(single({ row: 0, col: 0 }));
  const [editing, setEditing] = useState<Editing | null>(null);
  const copied = useRef<CopiedBlock | null>(null);
  const gridHost = useRef<HTMLDivElement>(null);
  const sheet = session.activeSheet;
  const bounds = { rows: sheet.row_count, cols: sheet.col_count };

  const commit = (move: { dr: number; dc: number } | null) => {
    if (!editing) return;
    session.editCells([{ row: editing.pos.row, col: editing.pos.col, text: editing.text.trim() === "" ? "" : editing.text }]);
    setEditing(null);
    if (move) setSelection(moveSelection(single(editing.pos), move.dr, move.dc, false, bounds));
  };

  const clearSelection = () => {
    const r = rectOf(selection);
    const edits = [];
    for (let row = r.r1; row <= r.r2; row++) for (let col = r.c1; col <= r.c2; col++) if (session.cellText(row, col) !== "") edits.push({ row, col, text: "" });
    session.editCells(edits);
  };

  const structural = async (axis: StructuralChange["axis"], mode: StructuralChange["mode"]) => {
    try {
      const refused = await session.structuralEdit(changeForSelection(selection, axis, mode));
      if (refused === "sheetLimit" || refused === "tooMany") toast.error(t(`structural.${refused}`));
    } catch (error) {
      const reason = error instanceof SettingsUnavailable ? t("structural.settingsUnavailable") : errorMessage(error);
      toast.error(t("structural.failed", { message: reason }));
    }
  };

  const runHistory = useCallback(
    (step: "undo" | "redo") => {
      setEditing(null);
      session.history[step]().catch((error: unknown) => toast.error(errorMessage(error)));
    },
    [session],
  );

  // Undo and redo keys are taken before other handlers see them, except while text is typed.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
      const target = e.target as HTMLElement | null;
      if (target && (target.tagName === "INPUT" || target.tagName === "TEXTAREA")) return;
      const key = e.key.toLowerCase();
      const step = key === "z" && !e.shiftKey ? "undo" : (key === "y" && !e.shiftKey) || (key === "z" && e.shiftKey) ? "redo" : null;
      if (!step) return;
      e.preventDefault();
      e.stopPropagation();
      runHistory(step);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [runHistory]);

  // Copy and paste of ranges while the grid has the focus.
  useEffect(() => {
    const inGrid = () => gridHost.current?.contains(document.activeElement) && document.activeElement?.tagName !== "INPUT";
    const onCopy = (e: ClipboardEvent) => {
      if (!inGrid()) return;
      const r = rectOf(selection);
      const texts: string[][] = [];
      for (let row = r.r1; row <= r.r2; row++) {
        const line: string[] = [];
        for (let col = r.c1; col <= r.c2; col++) line.push(session.cellText(row, col));
        texts.push(line);
      }
      copied.current = { origin: { row: r.r1, col: r.c1 }, texts };
      e.clipboardData?.setData("text/plain", blockAsTsv(copied.current));
      e.preventDefault();
    };
    const onPaste = (e: ClipboardEvent) => {
      if (!inGrid()) return;
      const text = e.clipboardData?.getData("text/plain") ?? "";
      e.preventDefault();
      const own = copied.current && blockAsTsv(copied.current) === text.replace(/\r\n?/g, "\n").replace(/\n$/, "") ? copied.current : null;
      const block = own ?? { origin: selection.active, texts: tsvAsTexts(text) };
      const r = rectOf(selection);
      session.editCells(pasteEdits(block, { row: r.r1, col: r.c1 }, bounds, own !== null));
    };
    document.addEventListener("copy", onCopy);
    document.addEventListener("paste", onPaste);
    return () => {
      document.removeEventListener("copy", onCopy);
      document.removeEventListener("paste", onPaste);
    };
  }, [selection, session, bounds.rows, bounds.cols]);

  const active = selection.active;
  const barText = editing ? editing.text : session.cellText(active.row, active.col);
  const settingsFailure = session.settings.failure(sheet.id);

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="tabrio-workbook" data-revision={revision}>
      <header className="flex flex-wrap items-center gap-2 border-b border-line bg-page px-3 py-2">
        <Button variant="secondary" onClick={onClose}>
          {t("page.back")}
        </Button>
        <h1 className="mr-4 text-lg font-semibold">{session.spreadsheet.name}</h1>
        <button aria-label={t("toolbar.undo")} title={t("toolbar.undo")} className="rounded p-1 hover:bg-panel" onClick={() => runHistory("undo")}>
          <Undo2 size={18} />
        </button>
        <button aria-label={t("toolbar.redo")} title={t("toolbar.redo")} className="rounded p-1 hover:bg-panel" onClick={() => runHistory("redo")}>
          <Redo2 size={18} />
        </button>
        <Button variant="secondary" onClick={() => void structural("row", "insert")}>
          {t("toolbar.insertRows")}
        </Button>
        <Button variant="secondary" onClick={() => void structural("row", "delete")}>
          {t("toolbar.deleteRows")}
        </Button>
        <Button variant="secondary" onClick={() => void structural("col", "insert")}>
          {t("toolbar.insertCols")}
        </Button>
        <Button variant="secondary" onClick={() => void structural("col", "delete")}>
          {t("toolbar.deleteCols")}
        </Button>
        <WorkbookExportMenu book={{ name: session.spreadsheet.name, sheets: session.sheets, activeSheetId: session.activeSheetId, flush: () => session.flush() }} />
        <Button variant={versionsOpen ? "primary" : "ghost"} aria-pressed={versionsOpen} onClick={onToggleVersions}>
          {t("versions.open")}
        </Button>
      </header>
      {settingsFailure !== null && (
        <div role="alert" className="flex items-center gap-3 bg-warn-bg px-3 py-2 text-sm">
          <span>{t("page.settingsUnreadable", { message: errorMessage(settingsFailure) })}</span>
          <Button
            variant="secondary"
            onClick={() => {
              session.settings.forget(sheet.id);
              void session.settings.load(sheet.id);
            }}
          >
            {t("page.retrySettings")}
          </Button>
        </div>
      )}
      <div className="flex items-stretch gap-2 border-b border-line bg-panel px-3 py-1">
        <NameBox
          selection={selection}
          bounds={bounds}
          onSelect={(s) => {
            setEditing(null);
            setSelection(s);
            gridHost.current?.querySelector<HTMLElement>("[role=grid]")?.focus();
          }}
        />
        <FormulaInput
          engine={session.workbook.engine}
          value={barText}
          label={t("formulaBar.label")}
          testId="formula-bar"
          className="h-7 flex-1"
          onFocus={() => {
            if (!editing) setEditing({ pos: active, text: session.cellText(active.row, active.col), where: "bar" });
          }}
          onChange={(text) => setEditing({ pos: editing?.pos ?? active, text, where: "bar" })}
          onFinish={(key, shift) => {
            if (key === "Escape") setEditing(null);
            else commit(key === "Enter" ? { dr: shift ? -1 : 1, dc: 0 } : { dr: 0, dc: shift ? -1 : 1 });
            gridHost.current?.querySelector<HTMLElement>("[role=grid]")?.focus();
          }}
        />
      </div>
      <div className="flex min-h-0 flex-1">
      <div ref={gridHost} className="flex min-h-0 min-w-0 flex-1 flex-col">
        <Grid
          session={session}
          revision={revision}
          selection={selection}
          editing={editing}
          onSelect={(s) => {
            if (editing?.where === "bar") commit(null);
            setSelection(s);
          }}
          onEdit={setEditing}
          onCommit={commit}
          onClear={clearSelection}
        />
      </div>
      <WorkbookVersionsPanel session={session} open={versionsOpen} onClose={onToggleVersions} onOpenWorkbook={onOpenWorkbook} />
      </div>
      <SheetTabs
        sheets={session.sheets}
        activeId={session.activeSheetId}
        onSelect={(id) => {
          setEditing(null);
          session.selectSheet(id);
          setSelection(single({ row: 0, col: 0 }));
        }}
        onRename={(id, name) => void session.renameSheet(id, name).catch((e: unknown) => toast.error(errorMessage(e)))}
        onAdd={() => void session.addSheet(t("sheets.newName", { n: session.sheets.length + 1 })).catch((e: unknown) => toast.error(errorMessage(e)))}
      />
    </div>
  );
}
