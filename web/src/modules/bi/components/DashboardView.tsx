// An open dashboard: its name and save state, its sources on the side, its tiles on the grid,
// and the query editor below when a query is being written or a tile edited.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { ArrowLeft, Pencil, Plus, RefreshCw } from "lucide-react";
import { promptText } from "../../../ui/promptText";
import { Button } from "../../../ui/controls";
import { moveTile, removeTile, tilesInOrder } from "../model/definition";
import { cancelTileRun, changeDefinition, closeDashboard, loadDashboards, openEditor, renameDashboard, runTile, useBi, type OpenDashboard } from "../store";
import { QueryPanel } from "./QueryPanel";
import { SourcesPanel } from "./SourcesPanel";
import type { CatalogueEntry } from "./SqlEditor";
import { GRID_ROW_PX, TileCard } from "./TileCard";

export function DashboardView({ open }: { open: OpenDashboard }) {
  const { t } = useTranslation("bi");
  const saveState = useBi((s) => s.saveState);
  const descriptions = useBi((s) => s.descriptions);
  const runs = useBi((s) => s.tiles);
  const editor = useBi((s) => s.editor);
  const busy = useBi((s) => s.busy);
  const { definition } = open;
  const catalogue = useMemo<CatalogueEntry[]>(
    () =>
      definition.sources.map((source) => {
        const described = descriptions[source.name];
        return { name: source.name, columns: described?.status === "ready" ? described.description.columns : [] };
      }),
    [definition.sources, descriptions],
  );
  const editedTile = editor?.tileId ? (definition.tiles.find((tile) => tile.id === editor.tileId) ?? null) : null;

  const rename = async () => {
    const name = await promptText({ title: t("list.renameTitle"), message: t("list.renameMessage", { name: open.name }) });
    if (name !== null && name.trim() !== "") await renameDashboard(open.id, name.trim());
  };

  return (
    <div className="flex h-full flex-col" data-testid="bi-dashboard" data-dashboard-id={open.id}>
      <header className="flex flex-wrap items-center gap-2 border-b border-line bg-panel px-3 py-2">
        <Button variant="ghost" onClick={() => void closeDashboard().then(loadDashboards)} aria-label={t("dashboard.back")} title={t("dashboard.back")}>
          <ArrowLeft className="h-4 w-4" />
        </Button>
        <h1 className="truncate text-lg font-semibold" data-testid="bi-dashboard-name">{open.name}</h1>
        <Button variant="ghost" aria-label={t("list.rename")} title={t("list.rename")} disabled={busy} onClick={() => void rename()}>
          <Pencil className="h-4 w-4" />
        </Button>
        <span role="status" data-testid="bi-save-state" data-state={saveState} className={`text-xs ${saveState === "failed" ? "text-danger" : "text-muted"}`}>
          {t(`save.${saveState}`)}
        </span>
        <span className="flex-1" />
        <Button variant="secondary" onClick={() => definition.tiles.forEach((tile) => void runTile(tile.id))} disabled={definition.tiles.length === 0}>
          <RefreshCw className="h-4 w-4" />
          {t("dashboard.refresh")}
        </Button>
        <Button onClick={() => openEditor(null)} data-testid="bi-new-query">
          <Plus className="h-4 w-4" />
          {t("dashboard.newTile")}
        </Button>
      </header>
      <div className="flex min-h-0 flex-1">
        <SourcesPanel sources={definition.sources} descriptions={descriptions} />
        <main className="flex min-w-0 flex-1 flex-col overflow-auto">
          {definition.tiles.length === 0 ? (
            <div className="m-6 rounded-lg border border-dashed border-line p-6 text-sm text-muted" data-testid="bi-no-tiles">
              {t(definition.sources.length === 0 ? "dashboard.emptyNoSources" : "dashboard.empty")}
            </div>
          ) : (
            <div className="grid gap-3 p-3" data-testid="bi-grid" style={{ gridTemplateColumns: "repeat(12, minmax(0, 1fr))", gridAutoRows: GRID_ROW_PX }}>
              {tilesInOrder(definition.tiles).map((tile) => (
                <TileCard
                  key={tile.id}
                  tile={tile}
                  run={runs[tile.id]}
                  actions={{
                    edit: () => openEditor(tile),
                    rerun: () => void runTile(tile.id),
                    cancel: () => cancelTileRun(tile.id),
                    move: (dx, dy) => changeDefinition((d) => moveTile(d, tile.id, dx, dy)),
                    remove: () => changeDefinition((d) => removeTile(d, tile.id)),
                  }}
                />
              ))}
            </div>
          )}
          {editor && <QueryPanel key={editor.tileId ?? "new"} editor={editor} tile={editedTile} catalogue={catalogue} dashboardName={open.name} />}
        </main>
      </div>
    </div>
  );
}
