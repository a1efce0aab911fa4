// Typed cells wait here until they are saved: 500 ms after the last edit, or at once when
// forced, every dirty cell of a sheet goes in one batch call. A failed save keeps the cells
// dirty (unless typed again meanwhile) and is reported.
import type { CellInput } from "../api";

export const CELL_SAVE_DELAY_MS = 500;

export type SaveCells = (sheetId: string, cells: readonly CellInput[]) => Promise<unknown>;

const cellKey = (row: number, col: number) => `${row},${col}`;

export class CellSaver {
  private readonly dirty = new Map<string, Map<string, string>>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private chain: Promise<void> = Promise.resolve();

  constructor(
    private readonly save: SaveCells,
    private readonly onFailure: (error: unknown) => void,
  ) {}

  /** Marks a cell dirty with its new text and postpones the save. */
  edit(sheetId: string, row: number, col: number, text: string): void {
    let cells = this.dirty.get(sheetId);
    if (!cells) this.dirty.set(sheetId, (cells = new Map()));
    cells.set(cellKey(row, col), text);
    if (this.timer) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      this.flush().catch(this.onFailure);
    }, CELL_SAVE_DELAY_MS);
  }

  get count(): number {
    let n = 0;
    for (const cells of this.dirty.values()) n += cells.size;
    return n;
  }

  /** Saves every dirty cell now; rejects with the first failure, its cells staying dirty. */
  flush(): Promise<void> {
    if (this.timer) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    const run = this.chain.then(() => this.saveAll());
    this.chain = run.catch(() => undefined);
    return run;
  }

  /** Forgets every dirty cell (after a restore replaced the workbook). */
  drop(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.dirty.clear();
  }

  private async saveAll(): Promise<void> {
    let failure: unknown = null;
    for (const [sheetId, cells] of [...this.dirty]) {
      const sent = new Map(cells);
      if (sent.size === 0) continue;
      const batch: CellInput[] = [...sent].map(([key, value]) => {
        const [row, col] = key.split(",").map(Number) as [number, number];
        return { row, col, value, data_type: "text" };
      });
      try {
        await this.save(sheetId, batch);
        for (const [key, value] of sent) if (cells.get(key) === value) cells.delete(key);
        if (cells.size === 0) this.dirty.delete(sheetId);
      } catch (error) {
        failure ??= error;
      }
    }
    if (failure) throw failure;
  }
}
