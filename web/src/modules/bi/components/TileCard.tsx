// One tile of the dashboard: its title, its tools (edit, run again, move, remove) and
// its last result drawn in its view.
import { useTranslation } from "react-i18next";
import type { ReactNode } from "react";
import { ArrowDown, ArrowLeft, ArrowRight, ArrowUp, Download, Pencil, RefreshCw, Trash2 } from "lucide-react";
import { exportResult } from "../exportResult";
import type { Tile } from "../model/definition";
import { chartCells, formatValue, headlineValue } from "../model/views";
import type { Run } from "../store";
import { FailureNotice } from "./FailureNotice";
import { ResultTable } from "./ResultTable";
import { TileChart } from "./TileChart";
import { RowCapNote } from "./RowCapNote";

export const GRID_ROW_PX = 150;

function IconButton({ label, onClick, children }: { label: string; onClick(): void; children: ReactNode }) {
  return (
    <button type="button" aria-label={label} title={label} className="rounded p-1 text-muted hover:bg-page hover:text-ink" onClick={onClick}>
      {children}
    </button>
  );
}

export function TileBody({ tile, run, height, onCancel }: { tile: Pick<Tile, "view">; run: Run | undefined; height: number; onCancel?(): void }) {
  const { t, i18n } = useTranslation("bi");
  if (!run || run.status === "running") {
    return (
      <div className="flex items-center gap-2 p-2 text-sm">
        <span className="animate-pulse text-muted">{t("tile.running")}</span>
        {onCancel && (
          <button type="button" className="rounded px-1 text-xs text-muted underline hover:text-ink" onClick={onCancel}>
            {t("tile.cancel")}
          </button>
        )}
      </div>
    );
  }
  if (run.status === "cancelled") return <p className="p-2 text-sm text-muted">{t("run.cancelled")}</p>;
  if (run.status === "failed") return <FailureNotice error={run.error} compact />;
  const { columns, rows } = run.result;
  if (tile.view === "table") {
    return (
      <div className="flex h-full flex-col gap-1">
        <ResultTable columns={columns} rows={rows} height={Math.max(60, height - 24)} testId="bi-tile-table" />
        <RowCapNote result={run.result} maxRows={run.maxRows} compact />
      </div>
    );
  }
  if (tile.view === "number") {
    const headline = headlineValue(columns, rows);
    if (!headline) return <p className="p-2 text-sm text-muted">{t("tile.noRows")}</p>;
    const shown = headline.value === null || headline.value === undefined ? t("result.null") : formatValue(headline.value, i18n.language);
    return (
      <div className="@container flex h-full flex-col items-center justify-center" data-testid="bi-number">
        {/* As large as the tile's width lets the whole value be, a digit being about 0.6 em wide. */}
        <span className="max-w-full truncate font-semibold tabular-nums" style={{ fontSize: `clamp(0.875rem, calc(92cqw / ${(shown.length * 0.62).toFixed(2)}), 2.25rem)` }}>
          {shown}
        </span>
        <span className="text-xs text-muted">{headline.label}</span>
      </div>
    );
  }
  const chart = chartCells(columns, rows);
  if (!chart) return <p className="p-2 text-sm text-muted">{t("tile.notChartable")}</p>;
  return (
    <div className="flex h-full flex-col">
      <div className="min-h-0 flex-1">
        <TileChart kind={tile.view} cells={chart.cells} />
      </div>
      {(chart.omitted > 0 || run.result.truncated) && <p className="text-xs text-muted">{t("tile.categoriesOmitted", { count: chart.cells.length - 1 })}</p>}
    </div>
  );
}

export interface TileActions {
  edit(): void;
  rerun(): void;
  cancel(): void;
  move(dx: number, dy: number): void;
  remove(): void;
}

export function TileCard({ tile, run, actions }: { tile: Tile; run: Run | undefined; actions: TileActions }) {
  const { t } = useTranslation("bi");
  const height = tile.h * GRID_ROW_PX + (tile.h - 1) * 12;
  return (
    <article
      data-testid="bi-tile"
      data-view={tile.view}
      aria-label={tile.title || t("tile.untitled")}
      className="group relative flex min-w-0 flex-col rounded-lg border border-line bg-panel p-2 shadow-sm"
      style={{ gridColumn: `${tile.x + 1} / span ${tile.w}`, gridRow: `${tile.y + 1} / span ${tile.h}`, height }}
    >
      <header className="flex items-center gap-1">
        <h3 className="min-w-0 flex-1 truncate text-sm font-semibold">{tile.title || t("tile.untitled")}</h3>
        {/* Laid over the title and shown on hover or keyboard focus, so that a narrow tile keeps
            its width for its title and value and the tools stay reachable with Tab. */}
        <div className="absolute top-1 right-1 flex rounded-md bg-panel opacity-0 shadow-sm group-focus-within:opacity-100 group-hover:opacity-100">
          <IconButton label={t("tile.edit")} onClick={actions.edit}><Pencil className="h-3.5 w-3.5" /></IconButton>
          <IconButton label={t("tile.rerun")} onClick={actions.rerun}><RefreshCw className="h-3.5 w-3.5" /></IconButton>
          {run?.status === "done" && (
            <IconButton label={t("export.button")} onClick={() => void exportResult(run.result, tile.title, t)}>
              <Download className="h-3.5 w-3.5" />
            </IconButton>
          )}
          <IconButton label={t("tile.moveLeft")} onClick={() => actions.move(-1, 0)}><ArrowLeft className="h-3.5 w-3.5" /></IconButton>
          <IconButton label={t("tile.moveRight")} onClick={() => actions.move(1, 0)}><ArrowRight className="h-3.5 w-3.5" /></IconButton>
          <IconButton label={t("tile.moveUp")} onClick={() => actions.move(0, -1)}><ArrowUp className="h-3.5 w-3.5" /></IconButton>
          <IconButton label={t("tile.moveDown")} onClick={() => actions.move(0, 1)}><ArrowDown className="h-3.5 w-3.5" /></IconButton>
          <IconButton label={t("tile.remove")} onClick={actions.remove}><Trash2 className="h-3.5 w-3.5" /></IconButton>
        </div>
      </header>
      <div className="min-h-0 flex-1">
        <TileBody tile={tile} run={run} height={height - 36} onCancel={actions.cancel} />
      </div>
    </article>
  );
}
