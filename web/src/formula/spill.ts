// The spill plan of one sheet within one memo: which formula cells spill, over which cells, and
// what the build saw, so a block landing on a cell already read as empty forces another pass.
import type { CellAddress } from "./address";
import type { Scalar } from "./values";

export interface SpillBlock {
  readonly anchor: CellAddress;
  readonly row: number;
  readonly col: number;
  readonly rows: number;
  readonly cols: number;
  readonly values: readonly Scalar[];
}

export interface Coverage {
  readonly block: SpillBlock;
  readonly index: number;
}

export class SpillPlan {
  readonly blocks = new Map<CellAddress, SpillBlock>();
  readonly covered = new Map<CellAddress, Coverage>();
  readonly evaluated = new Set<CellAddress>();
  readonly emptyReads = new Set<CellAddress>();
  /** An anchor was kept from spilling: emptying a cell may now let it spill. */
  blocked = false;
  building = false;
  complete = false;
  stale = false;
  /** Covered cell to its anchor, as the previous pass found it. */
  assumed: ReadonlyMap<CellAddress, CellAddress> = new Map();

  /** Starts another pass that assumes the coverage of this one. */
  restart(): void {
    const assumed = new Map<CellAddress, CellAddress>();
    for (const [cell, cov] of this.covered) assumed.set(cell, cov.block.anchor);
    this.assumed = assumed;
    this.blocks.clear();
    this.covered.clear();
    this.evaluated.clear();
    this.emptyReads.clear();
    this.stale = false;
    this.blocked = false;
  }

  /** Whether a block was planned or refused, so that no edit can be judged without the spill plan. */
  hasSpills(): boolean {
    return this.blocked || this.blocks.size > 0 || this.covered.size > 0;
  }
}
