// An open workbook: header, format toolbar, formula bar, the grid of the active sheet and the
// sheet tabs. User actions are small functions over the session; the page keeps only what
// the screen shows (selection, the text being typed, the open dialog).
import { Redo2, Undo2 } from "lucide-react";
import { type SyntheticEvent, memo, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { addressOf, columnLetters } from "../../../formula";
import { Button } from "../../../ui/controls";
import type { StructuralChange } from "../references/mapping";
import type { SheetFilter, ValidationRule } from "../settings/documents";
import { SettingsUnavailable } from "../settings/settingsStore";
import { tabrioErrorText } from "../versions/errorText";
import { WorkbookVersionsPanel } from "../versions/WorkbookVersionsPanel";
import { FormatBar, type SheetDialog, formatBarLook } from "./FormatBar";
import { FormulaInput } from "./FormulaInput";
import { formulaErrorText } from "./formulaErrorText";
import { type Editing, Grid } from "./Grid";
import { NameBox } from "./NameBox";
import { ChartDialog, CommentDialog, CondFormatDialog, FilterMenu, ValidationDialog } from "./SheetDialogs";
import { PivotDialog } from "./PivotDialog";
import { ScenarioDialog } from "./ScenarioDialog";
import { SheetTabs } from "./SheetTabs";
import { EditLeftPartly } from "./structuralEdit";
import { sheetCommands } from "./sheetCommands";
import { valueReader } from "./sheetLook";
import { brokenRule, columnValues } from "./sheetRules";
import { type CellPos, type CopiedBlock, type Selection, blockAsTsv, moveSelection, pasteEdits, rectOf, single, tsvAsTexts } from "./selection";
import type { WorkbookSession } from "./session";
import { StillOpeningSign } from "./OpeningSign";
import { WorkbookName } from "./WorkbookName";
import { useStable } from "./stable";
import { ArtefactExtras } from "../../../app/ArtefactExtras";
import { WorkbookExportMenu } from "../exchange/WorkbookExchange";

/** Swallows an event a workbook still loading takes no action on. */
const refuse = (e: SyntheticEvent) => {
  e.preventDefault();
  e.stopPropagation();
};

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

/**
 * Where Tab or Enter leads: Tab moves along the row and remembers where its run began; Enter
 * after a run of Tabs goes to the next row under the cell where the run began.
 */
export function stepFrom(pos: CellPos, key: "Tab" | "Enter", shift: boolean, runStart: CellPos | null): { to: { dr: number; dc: number }; runStart: CellPos | null } {
  if (key === "Tab") return { to: { dr: 0, dc: shift ? -1 : 1 }, runStart: runStart ?? pos };
  if (runStart && !shift && runStart.row === pos.row) return { to: { dr: 1, dc: runStart.col - pos.col }, runStart: null };
  return { to: { dr: shift ? -1 : 1, dc: 0 }, runStart: null };
}

/**
 * The workbook's header: drawn again only when its name or the versions button changes, not
 * for each edit of a cell.
 */
const WorkbookHeader = memo(function WorkbookHeader({
  session,
  name,
  versionsOpen,
  onClose,
  onToggleVersions,
  onHistory,
  onStructural,
}: {
  session: WorkbookSession;
  name: string;
  versionsOpen: boolean;
  onClose(): void;
  onToggleVersions(): void;
  onHistory(which: "undo" | "redo"): void;
  onStructural(axis: StructuralChange["axis"], mode: StructuralChange["mode"]): Promise<void>;
}) {
  const { t } = useTranslation("tabrio");
  // Read when an export starts, so that it takes the workbook as it is then.
  const book = useMemo(
    () => ({
      get name() {
        return session.spreadsheet.name;
      },
      get sheets() {
        return session.sheets;
      },
      get activeSheetId() {
        return session.activeSheetId;
      },
      flush: () => session.flush(),
      held: () => {
        if (session.partial !== null || session.storing !== null) return null;
        const at = session.getRevision();
        return { engine: session.workbook, changed: () => session.getRevision() !== at };
      },
    }),
    [session],
  );
  return (
    <header className="flex flex-wrap items-center gap-2 border-b border-line bg-page px-3 py-2">
      <Button variant="secondary" onClick={onClose}>
        {t("page.back")}
      </Button>
      <WorkbookName session={session} />
      <button aria-label={t("toolbar.undo")} title={t("toolbar.undo")} className="rounded p-1 hover:bg-panel" onClick={() => onHistory("undo")}>
        <Undo2 size={18} />
      </button>
      <button aria-label={t("toolbar.redo")} title={t("toolbar.redo")} className="rounded p-1 hover:bg-panel" onClick={() => onHistory("redo")}>
        <Redo2 size={18} />
      </button>
      <Button variant="secondary" onClick={() => void onStructural("row", "insert")}>
        {t("toolbar.insertRows")}
      </Button>
      <Button variant="secondary" onClick={() => void onStructural("row", "delete")}>
        {t("toolbar.deleteRows")}
      </Button>
      <Button variant="secondary" onClick={() => void onStructural("col", "insert")}>
        {t("toolbar.insertCols")}
      </Button>
      <Button variant="secondary" onClick={() => void onStructural("col", "delete")}>
        {t("toolbar.deleteCols")}
      </Button>
      <ArtefactExtras kind="tabrio_spreadsheet" id={session.spreadsheet.id} label={name} />
      <WorkbookExportMenu book={book} />
      <Button variant={versionsOpen ? "primary" : "ghost"} aria-pressed={versionsOpen} onClick={onToggleVersions}>
        {t("versions.open")}
      </Button>
    </header>
  );
});

const VersionsPanel = memo(WorkbookVersionsPanel);

export function WorkbookView({ session, versionsOpen, onToggleVersions, onOpenWorkbook, onClose }: WorkbookViewProps) {
  const { t } = useTranslation("tabrio");
  const revision = useSyncExternalStore(session.subscribe, session.getRevision);
  const [selection, setSelection] = useState<Selection>(single({ row: 0, col: 0 }));
  const [editing, setEditing] = useState<Editing | null>(null);
  const [dialog, setDialog] = useState<SheetDialog | null>(null);
  const [filterCol, setFilterCol] = useState<number | null>(null);
  const copied = useRef<CopiedBlock & { cut: boolean; sheetId: string } | null>(null);
  const tabRun = useRef<CellPos | null>(null);
  const gridHost = useRef<HTMLDivElement>(null);
  const sheet = session.activeSheet;
  const bounds = { rows: sheet.row_count, cols: sheet.col_count };
  const commands = useMemo(() => sheetCommands(session, t, (m) => toast.error(m)), [session, t]);
  const focusGrid = () => gridHost.current?.querySelector<HTMLElement>("[role=grid]")?.focus({ preventScroll: true });

  // Until all of its cells are in, the workbook is drawn but takes no input: a cover with the
  // busy sign takes the pointer, and a click (an assistive tool's too) or focus that reaches it
  // is given up. `inert` would do as much, but lifting it restyles every node of the page (some
  // 30 ms on a machine painting on the processor) at the moment its cells are drawn; and the
  // sign is the cover's, since a sign beside the workbook would, when it goes, lay all of the
  // page out again.
  // A workbook whose import is still writing its cells waits for them too: an edit typed now
  // could be written over by the slice still to come.
  const loading = session.partial !== null || session.storing !== null;

  // A workbook just opened takes the keyboard, so that typing goes into its first cell.
  useEffect(() => {
    if (!loading) focusGrid();
  }, [session, loading]);

  const select = (s: Selection) => {
    tabRun.current = null;
    setSelection(s);
  };

  const step = (from: CellPos, key: "Tab" | "Enter", shift: boolean) => {
    const next = stepFrom(from, key, shift, tabRun.current);
    setSelection(moveSelection(single(from), next.to.dr, next.to.dc, false, bounds));
    tabRun.current = next.runStart;
  };

  const commit = (how: { key: "Tab" | "Enter"; shift: boolean } | null) => {
    if (!editing) return;
    const text = editing.text.trim() === "" ? "" : editing.text;
    const broken = brokenRule(session.setting<ValidationRule[]>("validation") ?? [], editing.pos.row, editing.pos.col, text);
    if (broken?.mode === "reject") {
      toast.error(t("validation.rejected", { values: (broken.values ?? []).join(", ") }));
      return;
    }
    if (broken) toast.warning(t("validation.warned"));
    session.editCells([{ row: editing.pos.row, col: editing.pos.col, text }]);
    setEditing(null);
    if (how) step(editing.pos, how.key, how.shift);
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
      // A delete of every row or column is ignored: a sheet keeps at least one of each.
      if (refused === "sheetLimit") toast.error(t("structural.sheetLimit"));
    } catch (error) {
      const reason = error instanceof SettingsUnavailable ? t("structural.settingsUnavailable") : tabrioErrorText(error, t);
      if (error instanceof EditLeftPartly) toast.error(t("structural.failedPartly", { message: tabrioErrorText(error.failure, t) }));
      else toast.error(t("structural.failed", { message: reason }));
    }
  };

  const structuralStable = useStable(structural);
  const stableClose = useStable(onClose);
  const stableToggleVersions = useStable(onToggleVersions);
  const stableOpenWorkbook = useStable(onOpenWorkbook);
  const selectionNow = useStable(() => selection);

  const runHistory = useCallback(
    (which: "undo" | "redo") => {
      setEditing(null);
      session.history[which]().catch((error: unknown) => toast.error(tabrioErrorText(error, t)));
    },
    [session, t],
  );

  const fill = (to: CellPos) => {
    const r = rectOf(selection);
    const target = to.row > r.r2 ? { ...r, r2: to.row } : to.col > r.c2 ? { ...r, c2: to.col } : null;
    if (!target) return;
    commands.fill(r, target);
    setSelection({ active: { row: target.r1, col: target.c1 }, corner: { row: target.r2, col: target.c2 } });
  };

  const moveBlock = (to: CellPos) => {
    const r = rectOf(selection);
    commands.moveBlock(r, to);
    setSelection({ active: to, corner: { row: to.row + r.r2 - r.r1, col: to.col + r.c2 - r.c1 } });
  };

  // Undo and redo keys are taken before other handlers see them, except while text is typed;
  // fill down and right while the grid has the focus.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
      const target = e.target as HTMLElement | null;
      if (target && (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.tagName === "SELECT")) return;
      const key = e.key.toLowerCase();
      const inGrid = gridHost.current?.contains(target) ?? false;
      if (inGrid && !e.shiftKey && (key === "d" || key === "r")) {
        e.preventDefault();
        e.stopPropagation();
        const r = rectOf(selection);
        if (key === "d" && r.r2 > r.r1) commands.fill({ ...r, r2: r.r1 }, r);
        if (key === "r" && r.c2 > r.c1) commands.fill({ ...r, c2: r.c1 }, r);
        return;
      }
      const which = key === "z" && !e.shiftKey ? "undo" : (key === "y" && !e.shiftKey) || (key === "z" && e.shiftKey) ? "redo" : null;
      if (!which) return;
      e.preventDefault();
      e.stopPropagation();
      runHistory(which);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [runHistory, selection, commands]);

  // Copy, cut and paste of ranges while the grid has the focus. A block cut on the page and
  // pasted moves, so that the formulas reading it follow.
  useEffect(() => {
    const inGrid = () => gridHost.current?.contains(document.activeElement) && document.activeElement?.tagName !== "INPUT";
    const take = (e: ClipboardEvent, cut: boolean) => {
      if (!inGrid()) return;
      const r = rectOf(selection);
      const texts: string[][] = [];
      for (let row = r.r1; row <= r.r2; row++) {
        const line: string[] = [];
        for (let col = r.c1; col <= r.c2; col++) line.push(session.cellText(row, col));
        texts.push(line);
      }
      copied.current = { origin: { row: r.r1, col: r.c1 }, texts, cut, sheetId: session.activeSheetId };
      e.clipboardData?.setData("text/plain", blockAsTsv(copied.current));
      e.preventDefault();
    };
    const onCopy = (e: ClipboardEvent) => take(e, false);
    const onCut = (e: ClipboardEvent) => take(e, true);
    const onPaste = (e: ClipboardEvent) => {
      if (!inGrid()) return;
      const text = e.clipboardData?.getData("text/plain") ?? "";
      e.preventDefault();
      const own = copied.current && blockAsTsv(copied.current) === text.replace(/\r\n?/g, "\n").replace(/\n$/, "") ? copied.current : null;
      const r = rectOf(selection);
      if (own?.cut && own.sheetId === session.activeSheetId) {
        const block = { r1: own.origin.row, c1: own.origin.col, r2: own.origin.row + own.texts.length - 1, c2: own.origin.col + (own.texts[0]?.length ?? 1) - 1 };
        commands.moveBlock(block, { row: r.r1, col: r.c1 });
        copied.current = null;
        return;
      }
      const block = own ?? { origin: selection.active, texts: tsvAsTexts(text) };
      session.editCells(pasteEdits(block, { row: r.r1, col: r.c1 }, bounds, own !== null));
    };
    document.addEventListener("copy", onCopy);
    document.addEventListener("cut", onCut);
    document.addEventListener("paste", onPaste);
    return () => {
      document.removeEventListener("copy", onCopy);
      document.removeEventListener("cut", onCut);
      document.removeEventListener("paste", onPaste);
    };
  }, [selection, session, commands, bounds.rows, bounds.cols]);

  const selectSheet = useStable((id: string) => {
    setEditing(null);
    session.selectSheet(id);
    select(single({ row: 0, col: 0 }));
  });
  const failed = (e: unknown) => toast.error(tabrioErrorText(e, t));
  const renameSheet = useStable((id: string, name: string) => void session.renameSheet(id, name).catch(failed));
  const addSheet = useStable(() => void session.addSheet(t("sheets.newName", { n: session.sheets.length + 1 })).catch(failed));
  const deleteSheet = useStable((id: string) => void session.deleteSheet(id).catch(failed));
  const moveSheet = useStable((id: string, by: number) => void session.moveSheet(id, by).catch(failed));

  const active = selection.active;
  const barText = editing ? editing.text : session.cellText(active.row, active.col);
  // The active cell's formula error in words, beside the formula it comes from.
  const activeError = editing || !barText.startsWith("=") ? null : formulaErrorText(session.workbook.value(session.activeSheetId, addressOf(active.row, active.col)), t);
  const settingsFailure = session.settings.failure(sheet.id);
  const rect = rectOf(selection);
  const filter = session.setting<SheetFilter>("filter");
  const closeDialog = () => {
    setDialog(null);
    setFilterCol(null);
    focusGrid();
  };

  return (
    // Named for the tests only once it takes input: what waits for the workbook waits for that.
    <div
      className="relative flex h-full min-h-0 flex-col"
      data-testid={loading ? "tabrio-workbook-loading" : "tabrio-workbook"}
      data-revision={revision}
      aria-busy={loading || undefined}
      onClickCapture={loading ? refuse : undefined}
      onKeyDownCapture={loading ? refuse : undefined}
      onFocusCapture={loading ? (e) => (e.target as HTMLElement).blur() : undefined}
    >
      {loading && (
        <div className="absolute inset-0 z-[70] cursor-progress" onMouseDown={refuse} onDoubleClick={refuse}>
          <StillOpeningSign />
        </div>
      )}
      <WorkbookHeader
        session={session}
        name={session.spreadsheet.name}
        versionsOpen={versionsOpen}
        onClose={stableClose}
        onToggleVersions={stableToggleVersions}
        onHistory={runHistory}
        onStructural={structuralStable}
      />
      {settingsFailure !== null && (
        <div role="alert" className="flex items-center gap-3 bg-warn-bg px-3 py-2 text-sm">
          <span>{t("page.settingsUnreadable", { message: tabrioErrorText(settingsFailure, t) })}</span>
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
      <div onChangeCapture={(e) => (e.target as HTMLElement).tagName === "SELECT" && setTimeout(focusGrid)}>
        <FormatBar {...formatBarLook(session, selection)} selection={selectionNow} commands={commands} onDialog={setDialog} />
      </div>
      <div className="flex items-stretch gap-2 border-b border-line bg-panel px-3 py-1">
        <NameBox
          selection={selection}
          bounds={bounds}
          onSelect={(s) => {
            setEditing(null);
            select(s);
            focusGrid();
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
            else commit({ key, shift });
            // Once the edit is drawn: moved now, the focus would lay out the page as it was.
            queueMicrotask(focusGrid);
          }}
        />
        {activeError && (
          <span role="status" data-testid="cell-error" className="self-center text-xs text-danger">
            {activeError}
          </span>
        )}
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
              select(s);
            }}
            onEdit={setEditing}
            onCommit={(move) => commit(move && { key: move.dc !== 0 ? "Tab" : "Enter", shift: move.dr < 0 || move.dc < 0 })}
            onClear={clearSelection}
            onStep={(key, shift) => step(selection.active, key, shift)}
            onToggleCheckbox={commands.toggleCheckbox}
            onFilterMenu={(col) => setFilterCol(col)}
            onResize={commands.resize}
            onChartChange={commands.updateChart}
            onChartRemove={commands.removeChart}
            onPick={(pos, value) => session.editCells([{ row: pos.row, col: pos.col, text: value }])}
            onFill={fill}
            onMoveBlock={moveBlock}
          />
        </div>
        <VersionsPanel session={session} open={versionsOpen} onClose={stableToggleVersions} onOpenWorkbook={stableOpenWorkbook} />
      </div>
      <SheetTabs sheets={session.sheets} activeId={session.activeSheetId} onSelect={selectSheet} onRename={renameSheet} onAdd={addSheet} onDelete={deleteSheet} onMove={moveSheet} />
      {dialog === "comment" && (
        <CommentDialog
          address={addressOf(active.row, active.col)}
          initial={session.setting<Record<string, string>>("comments")?.[`${active.row},${active.col}`] ?? ""}
          onClose={closeDialog}
          onDone={(text) => (commands.comment(active, text), closeDialog())}
        />
      )}
      {dialog === "cond" && (
        <CondFormatDialog range={rect} rules={session.setting("cond_format") ?? []} onClose={closeDialog} onRemove={commands.removeCond} onAdd={(rule) => (commands.addCond(rect, rule), closeDialog())} />
      )}
      {dialog === "validation" && (
        <ValidationDialog range={rect} rules={session.setting("validation") ?? []} onClose={closeDialog} onRemove={commands.removeValidation} onAdd={(rule) => (commands.addValidation(rect, rule), closeDialog())} />
      )}
      {dialog === "pivot" && <PivotDialog session={session} selection={rect} onClose={closeDialog} onChange={commands.pivot} />}
      {dialog === "scenarios" && <ScenarioDialog session={session} onClose={closeDialog} onChange={commands.scenarios} />}
      {dialog === "chart" && <ChartDialog onClose={closeDialog} onAdd={(type, title) => (commands.addChart(rect, type, title), closeDialog())} />}
      {filterCol !== null && filter && (
        <FilterMenu
          column={columnLetters(filterCol)}
          current={filter.columns[String(filterCol)]}
          values={columnValues(filter, filterCol, valueReader(session, sheet.id), { rows: sheet.row_count, cols: sheet.col_count })}
          onClose={closeDialog}
          onApply={(next) => (commands.filterColumn(filterCol, next), closeDialog())}
        />
      )}
    </div>
  );
}
