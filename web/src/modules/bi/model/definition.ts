// A dashboard's definition, the JSON text the back end keeps without reading it: the sources
// its queries read and the tiles laid on a 12-column grid, each a query with the view that
// draws its result. Reading is forgiving (a member of the wrong shape is dropped or set to its
// default), so a definition written by an older page, or edited by hand, still opens.
import type { BiSource } from "../api";

export const DEFINITION_VERSION = 1;
export const GRID_COLUMNS = 12;
export const MAX_TILE_ROWS = 6;

export const TILE_VIEWS = ["table", "number", "bar", "line", "area", "pie"] as const;
export type TileView = (typeof TILE_VIEWS)[number];

export interface Tile {
  readonly id: string;
  readonly title: string;
  readonly sql: string;
  readonly view: TileView;
  /** Grid place: column 0–11, row from 0; width in columns, height in grid rows. */
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

export interface DashboardDefinition {
  readonly version: number;
  readonly sources: readonly BiSource[];
  readonly tiles: readonly Tile[];
}

export const emptyDefinition = (): DashboardDefinition => ({ version: DEFINITION_VERSION, sources: [], tiles: [] });

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);
const text = (value: unknown, fallback = "") => (typeof value === "string" ? value : fallback);
const whole = (value: unknown, min: number, max: number, fallback: number) =>
  typeof value === "number" && Number.isFinite(value) ? Math.min(max, Math.max(min, Math.round(value))) : fallback;

function readSource(value: unknown): BiSource | null {
  if (!isRecord(value) || typeof value.name !== "string") return null;
  if ((value.kind === "csv" || value.kind === "parquet") && typeof value.path === "string") return { kind: value.kind, name: value.name, path: value.path };
  if (value.kind === "inline" && Array.isArray(value.columns) && Array.isArray(value.rows)) {
    return { kind: "inline", name: value.name, columns: value.columns.map((c) => String(c)), rows: value.rows.filter(Array.isArray) as unknown[][] };
  }
  return null;
}

function readTile(value: unknown, index: number): Tile | null {
  if (!isRecord(value)) return null;
  const view = TILE_VIEWS.includes(value.view as TileView) ? (value.view as TileView) : "table";
  const w = whole(value.w, 1, GRID_COLUMNS, 6);
  return {
    id: text(value.id) || `tile-${index + 1}`,
    title: text(value.title),
    sql: text(value.sql),
    view,
    w,
    h: whole(value.h, 1, MAX_TILE_ROWS, 2),
    x: whole(value.x, 0, GRID_COLUMNS - w, 0),
    y: whole(value.y, 0, 10_000, index * 2),
  };
}

/** The definition a stored text describes; anything unreadable gives what could be kept. */
export function parseDefinition(json: string): DashboardDefinition {
  let value: unknown;
  try {
    value = JSON.parse(json);
  } catch {
    return emptyDefinition();
  }
  if (!isRecord(value)) return emptyDefinition();
  const sources = Array.isArray(value.sources) ? value.sources.map(readSource).filter((s): s is BiSource => s !== null) : [];
  const tiles = Array.isArray(value.tiles) ? value.tiles.map(readTile).filter((t): t is Tile => t !== null) : [];
  const ids = new Set<string>();
  return {
    version: DEFINITION_VERSION,
    sources,
    // Two tiles with one id would share a result: the later one gets a fresh id.
    tiles: tiles.map((tile, i) => {
      const id = ids.has(tile.id) ? `${tile.id}-${i + 1}` : tile.id;
      ids.add(id);
      return id === tile.id ? tile : { ...tile, id };
    }),
  };
}

export const serializeDefinition = (definition: DashboardDefinition) => JSON.stringify(definition);

const overlaps = (a: Pick<Tile, "x" | "y" | "w" | "h">, b: Pick<Tile, "x" | "y" | "w" | "h">) =>
  a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

/** The first free place, row by row and left to right, for a tile of `w` × `h`. */
export function freePlace(tiles: readonly Tile[], w: number, h: number): { x: number; y: number } {
  const width = Math.min(GRID_COLUMNS, Math.max(1, w));
  for (let y = 0; ; y++) {
    for (let x = 0; x + width <= GRID_COLUMNS; x++) {
      if (!tiles.some((tile) => overlaps(tile, { x, y, w: width, h }))) return { x, y };
    }
  }
}

/** The usual size of a tile of each view. */
export function defaultSize(view: TileView): { w: number; h: number } {
  return view === "number" ? { w: 3, h: 1 } : view === "table" ? { w: 12, h: 2 } : { w: 6, h: 2 };
}

/** Adds a tile of `size` (the view's usual one by default) at the first place free for it. */
export function addTile(definition: DashboardDefinition, tile: Omit<Tile, "x" | "y" | "w" | "h">, size = defaultSize(tile.view)): DashboardDefinition {
  return { ...definition, tiles: [...definition.tiles, { ...tile, ...size, ...freePlace(definition.tiles, size.w, size.h) }] };
}

export function updateTile(definition: DashboardDefinition, id: string, change: Partial<Omit<Tile, "id">>): DashboardDefinition {
  return { ...definition, tiles: withoutOverlaps(definition.tiles.map((tile) => (tile.id === id ? clampTile({ ...tile, ...change }) : tile)), id) };
}

/**
 * The tiles with none covering another: `keep` stays where it is, the others keep their places
 * in reading order when free and otherwise go down their column to the first free rows.
 */
export function withoutOverlaps(tiles: readonly Tile[], keep: string): Tile[] {
  const placed: Tile[] = tiles.filter((tile) => tile.id === keep);
  for (const tile of tilesInOrder(tiles.filter((t) => t.id !== keep))) {
    let y = tile.y;
    while (placed.some((other) => overlaps(other, { ...tile, y }))) y++;
    placed.push(y === tile.y ? tile : { ...tile, y });
  }
  return tiles.map((tile) => placed.find((p) => p.id === tile.id)!);
}

export const removeTile = (definition: DashboardDefinition, id: string): DashboardDefinition => ({ ...definition, tiles: definition.tiles.filter((tile) => tile.id !== id) });

function clampTile(tile: Tile): Tile {
  const w = Math.min(GRID_COLUMNS, Math.max(1, tile.w));
  return { ...tile, w, h: Math.min(MAX_TILE_ROWS, Math.max(1, tile.h)), x: Math.min(GRID_COLUMNS - w, Math.max(0, tile.x)), y: Math.max(0, tile.y) };
}

/** Moves a tile one step; a tile that would cover another swaps places with it instead. */
export function moveTile(definition: DashboardDefinition, id: string, dx: number, dy: number): DashboardDefinition {
  const tile = definition.tiles.find((t) => t.id === id);
  if (!tile) return definition;
  const moved = clampTile({ ...tile, x: tile.x + dx, y: tile.y + dy });
  const hit = definition.tiles.find((other) => other.id !== id && overlaps(other, moved));
  if (!hit) return updateTile(definition, id, { x: moved.x, y: moved.y });
  const swapped = definition.tiles.map((t) => (t.id === id ? clampTile({ ...t, x: hit.x, y: hit.y }) : t.id === hit.id ? clampTile({ ...t, x: tile.x, y: tile.y }) : t));
  return { ...definition, tiles: withoutOverlaps(swapped, id) };
}

/** The tiles in reading order (row, then column): the order a screen reader and the grid use. */
export const tilesInOrder = (tiles: readonly Tile[]) => [...tiles].sort((a, b) => a.y - b.y || a.x - b.x);

export function replaceSource(definition: DashboardDefinition, name: string, source: BiSource): DashboardDefinition {
  return { ...definition, sources: definition.sources.map((s) => (s.name === name ? source : s)) };
}

export const removeSource = (definition: DashboardDefinition, name: string): DashboardDefinition => ({
  ...definition,
  sources: definition.sources.filter((s) => s.name !== name),
});

export const newTileId = () => `t${Date.now().toString(36)}${Math.floor(Math.random() * 1e6).toString(36)}`;
