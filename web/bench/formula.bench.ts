// Speed of the formula engine beside a widely used peer engine, on the same workbooks in the same
// run: each group prints both medians and the ratio ("… x faster than …") in its summary. Ours is
// measured as the program ships it, bundled (see shipped-engine.ts), as the peer is.
// Run: npx vitest bench --run (from web/)
import { bench, describe } from "vitest";
import { type BenchEngine, ours, peer } from "./peer";
import { type Cells, chain, fanOut, hundredThousandCells, lookupTable, ownInputs } from "./workbooks";

const engines: readonly (readonly [string, () => BenchEngine])[] = [
  ["ours", ours],
  ["peer", peer],
];

/** Collects garbage when the run allows it (npm run bench does). */
const gc = (globalThis as { gc?: () => void }).gc;
const collect = (): void => gc?.();

/**
 * One group: each engine builds the workbook once, then repeats `edit` and `read`. The heap is
 * swept after the build, so that neither engine pays for what an earlier group left behind.
 */
function editGroup(title: string, cells: () => Cells, edit: (e: BenchEngine, tick: number) => void, read: (e: BenchEngine) => void): void {
  describe(title, () => {
    const workbook = cells();
    for (const [name, make] of engines) {
      const engine = make();
      let tick = 0;
      bench(name, () => {
        edit(engine, ++tick);
        read(engine);
      }, {
        setup: () => {
          engine.build(workbook);
          collect();
        },
      });
    }
  });
}

function buildGroup(title: string, cells: () => Cells, options: { iterations: number }): void {
  describe(title, () => {
    const workbook = cells();
    for (const [name, make] of engines) {
      const engine = make();
      bench(name, () => engine.build(workbook), { iterations: options.iterations, time: 0, warmupIterations: 0, warmupTime: 0 });
    }
  });
}

editGroup("10,000 formulas =$A$1*r+1 on one input: edit A1, read all values", fanOut, (e, t) => e.edit("A1", String(t)), (e) => e.readAll());

editGroup("10,000 formulas on their own inputs and a SUM: edit one input, read all values", ownInputs, (e, t) => e.edit("A5000", String(t)), (e) => e.readAll());

buildGroup("100,000 values + 10,000 SUM/AVERAGE/VLOOKUP formulas: first evaluation", lookupTable, { iterations: 3 });

editGroup("the same: edit one value of the looked-up table, read all values", lookupTable, (e, t) => e.edit("E5000", String(t % 1009)), (e) => e.readAll());

editGroup("chain A(n) = A(n-1)+1 to 5,000: edit A1, read A5000", chain, (e, t) => e.edit("A1", String(t)), (e) => void e.read("A5000"));

buildGroup("100,000 cells of products, conditions and a running total: first evaluation", hundredThousandCells, { iterations: 3 });

describe("memory after building the 110,000-cell workbook", () => {
  const heldBy = (make: () => BenchEngine): number => {
    collect();
    const before = process.memoryUsage().heapUsed;
    const engine = make();
    engine.build(lookupTable());
    collect();
    const held = process.memoryUsage().heapUsed - before;
    engine.read("A1");
    return held;
  };
  const mib = (n: number) => (n / 1_048_576).toFixed(1);
  const mine = heldBy(ours);
  const theirs = heldBy(peer);
  console.log(`memory: ours ${mib(mine)} MiB, peer ${mib(theirs)} MiB, ratio ${(mine / theirs).toFixed(2)}${gc ? "" : " (no --expose-gc: rough)"}`);
  bench("measured once above", () => {}, { iterations: 1, time: 0 });
});
