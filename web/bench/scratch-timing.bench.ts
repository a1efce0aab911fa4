import { bench } from "vitest";
import { ours } from "./peer";
import { chain, fanOut, lookupTable, ownInputs } from "./workbooks";
const med = (xs: number[]) => xs.sort((a, b) => a - b)[xs.length >> 1]!.toFixed(1);
function time(f: () => void, n: number): string { const xs: number[] = []; for (let i = 0; i < n; i++) { const t = performance.now(); f(); xs.push(performance.now() - t); } return med(xs); }
const rows: [string, () => any, (e: any, t: number) => void, (e: any) => void][] = [
  ["fan", fanOut, (e, t) => e.edit("A1", String(t)), (e) => e.readAll()],
  ["own", ownInputs, (e, t) => e.edit("A5000", String(t)), (e) => e.readAll()],
  ["chain", chain, (e, t) => e.edit("A1", String(t)), (e) => e.read("A5000")],
  ["lookupEdit", lookupTable, (e, t) => e.edit("E5000", String(t % 1009)), (e) => e.readAll()],
];
const only = process.env.ROWS?.split(",");
for (const [name, cells, edit, read] of rows) {
  if (only && !only.includes(name)) continue;
  const e = ours(); const w = cells();
  const tb = performance.now(); e.build(w); const build = (performance.now() - tb).toFixed(0);
  let t = 0;
  console.log(name, "build", build, "edit+read", time(() => { edit(e, ++t); read(e); }, 7));
}
bench("x", () => {}, { iterations: 1, time: 0 });
