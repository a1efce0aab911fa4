// The query editor under the dashboard: the SQL, the run (Ctrl+Enter) and its cancellation,
// the result as a table with its row count or the reason rows were left out, the export of
// the result as CSV, and the tile the query becomes: its title, view and size.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Download, Play, Square, X } from "lucide-react";
import { Button } from "../../../ui/controls";
import { exportResult } from "../exportResult";
import { addTile, defaultSize, GRID_COLUMNS, MAX_TILE_ROWS, newTileId, TILE_VIEWS, updateTile, type Tile, type TileView } from "../model/definition";
import { cancelEditorRun, changeDefinition, closeEditor, editEditor, runEditor, runTile, type Editor } from "../store";
import { FailureNotice } from "./FailureNotice";
import { ResultTable } from "./ResultTable";
import { RowCapNote } from "./RowCapNote";
import { SqlEditor, type CatalogueEntry } from "./SqlEditor";
import { TileBody } from "./TileCard";

const ROW_CAPS = [100, 1000, 5000, 50000] as const;

/** A choice of 1 to `max`, each said by `text`. */
function CountSelect({ label, value, max, text, onChange }: { label: string; value: number; max: number; text(count: number): string; onChange(value: number): void }) {
  return (
    <label className="flex flex-col text-sm">
      {label}
      <select className="rounded border border-line bg-panel px-1 py-1" value={value} onChange={(event) => onChange(Number(event.target.value))}>
        {Array.from({ length: max }, (_, i) => i + 1).map((count) => (
          <option key={count} value={count}>
            {text(count)}
          </option>
        ))}
      </select>
    </label>
  );
}

export function QueryPanel({ editor, tile, catalogue, dashboardName }: { editor: Editor; tile: Tile | null; catalogue: readonly CatalogueEntry[]; dashboardName: string }) {
  const { t } = useTranslation("bi");
  const [title, setTitle] = useState(tile?.title ?? "");
  const [view, setView] = useState<TileView>(tile?.view ?? "table");
  const [size, setSize] = useState(() => (tile ? { w: tile.w, h: tile.h } : defaultSize("table")));
  const run = editor.run;
  const running = run?.status === "running";
  const result = run?.status === "done" ? run : null;

  const chooseView = (next: TileView) => {
    setView(next);
    if (!tile) setSize(defaultSize(next));
  };

  const saveTile = () => {
    const sql = editor.sql.trim();
    if (sql === "") return;
    const label = title.trim();
    if (tile) {
      changeDefinition((d) => updateTile(d, tile.id, { title: label, sql, view, w: size.w, h: size.h }));
      void runTile(tile.id);
    } else {
      const id = newTileId();
      changeDefinition((d) => addTile(d, { id, title: label, sql, view }, size));
      void runTile(id);
    }
    closeEditor();
    toast.success(t(tile ? "tile.updated" : "tile.added"));
  };

  return (
    <section aria-label={t("editor.title")} data-testid="bi-query-panel" className="flex flex-col gap-2 border-t border-line bg-page p-3">
      <div className="flex items-center gap-2">
        <h2 className="flex-1 font-semibold">{tile ? t("editor.editTile", { title: tile.title || t("tile.untitled") }) : t("editor.title")}</h2>
        <Button variant="ghost" aria-label={t("editor.close")} title={t("editor.close")} onClick={closeEditor}>
          <X className="h-4 w-4" />
        </Button>
      </div>
      <SqlEditor value={editor.sql} onChange={(sql) => editEditor({ sql })} onRun={() => void runEditor()} catalogue={catalogue} />
      <div className="flex flex-wrap items-center gap-2">
        {running ? (
          <Button variant="danger" onClick={cancelEditorRun} data-testid="bi-cancel">
            <Square className="h-4 w-4" />
            {t("run.cancel")}
          </Button>
        ) : (
          <Button onClick={() => void runEditor()} disabled={editor.sql.trim() === ""} data-testid="bi-run" title={t("run.shortcut")}>
            <Play className="h-4 w-4" />
            {t("run.run")}
          </Button>
        )}
        <label className="flex items-center gap-1 text-sm">
          {t("run.rowCap")}
          <select className="rounded border border-line bg-panel px-1 py-1" value={editor.maxRows} onChange={(event) => editEditor({ maxRows: Number(event.target.value) })}>
            {ROW_CAPS.map((cap) => (
              <option key={cap} value={cap}>
                {new Intl.NumberFormat(t("locale")).format(cap)}
              </option>
            ))}
          </select>
        </label>
        {running && <span role="status" className="animate-pulse text-sm text-muted">{t("run.running")}</span>}
        <span className="flex-1" />
        <Button variant="secondary" disabled={!result} onClick={() => result && void exportResult(result.result, title || dashboardName, t)} data-testid="bi-export">
          <Download className="h-4 w-4" />
          {t("export.button")}
        </Button>
      </div>
      {run?.status === "failed" && <FailureNotice error={run.error} />}
      {run?.status === "cancelled" && <p role="status" className="text-sm text-muted">{t("run.cancelled")}</p>}
      {result && (
        <>
          <RowCapNote result={result.result} maxRows={result.maxRows} />
          <div className="grid gap-3 lg:grid-cols-[3fr_2fr]">
            <ResultTable columns={result.result.columns} rows={result.result.rows} height={260} />
            {view !== "table" && (
              <div className="h-[260px] rounded-md border border-line bg-panel p-2" data-testid="bi-preview">
                <TileBody tile={{ view }} run={result} height={240} />
              </div>
            )}
          </div>
        </>
      )}
      <fieldset className="flex flex-wrap items-end gap-3 rounded-md border border-line p-2">
        <legend className="px-1 text-sm font-medium">{t("tile.legend")}</legend>
        <label className="flex flex-col text-sm">
          {t("tile.title")}
          <input className="rounded border border-line bg-panel px-2 py-1" value={title} onChange={(event) => setTitle(event.target.value)} />
        </label>
        <div role="radiogroup" aria-label={t("tile.view")} className="flex gap-1">
          {TILE_VIEWS.map((v) => (
            <button key={v} type="button" role="radio" aria-checked={view === v} className={`rounded border px-2 py-1 text-sm ${view === v ? "border-accent bg-accent text-accent-ink" : "border-line bg-panel"}`} onClick={() => chooseView(v)}>
              {t(`view.${v}`)}
            </button>
          ))}
        </div>
        <CountSelect label={t("tile.width")} value={size.w} max={GRID_COLUMNS} text={(count) => t("tile.columns", { count })} onChange={(w) => setSize({ ...size, w })} />
        <CountSelect label={t("tile.height")} value={size.h} max={MAX_TILE_ROWS} text={(count) => t("tile.rows", { count })} onChange={(h) => setSize({ ...size, h })} />
        <Button onClick={saveTile} disabled={editor.sql.trim() === ""} data-testid="bi-save-tile">
          {t(tile ? "tile.update" : "tile.add")}
        </Button>
      </fieldset>
    </section>
  );
}
