// The numbers behind a slide chart: value axis, tick labels, pie slices, series colours.
import type { ChartData } from "./chartData";

/** The colours and body font (a key of ui/fonts.ts) a chart is drawn in: a deck's theme, or one of its own. */
export interface ChartTheme {
  readonly colors: Readonly<Record<"background" | "text" | "muted" | "accent" | "accent2", string>>;
  readonly fonts: { readonly body: string };
}

export interface Axis {
  readonly min: number;
  readonly max: number;
  readonly ticks: readonly number[];
}

export function valueRange(data: ChartData): { min: number; max: number } {
  const values = data.series.flatMap((s) => s.values).filter((v): v is number => v !== undefined);
  return values.length ? { min: Math.min(...values), max: Math.max(...values) } : { min: 0, max: 1 };
}

export function niceTicks(min: number, max: number, count: number): Axis {
  let lo = Math.min(0, min), hi = Math.max(0, max);
  if (lo === hi) hi = lo + 1;
  const raw = (hi - lo) / Math.max(1, count);
  const m = 10 ** Math.floor(Math.log10(raw));
  const step = m * ([1, 2, 2.5, 5, 10].find((k) => k >= raw / m) ?? 10);
  lo = Math.floor(lo / step + 1e-9) * step;
  hi = Math.ceil(hi / step - 1e-9) * step;
  const ticks: number[] = [];
  for (let t = lo; t <= hi + step / 2; t += step) ticks.push(Math.round(t * 1e9) / 1e9);
  return { min: lo, max: hi, ticks };
}

export function formatTick(value: number, language: string): string {
  const locale = language === "en" ? "en-US" : "fr-FR";
  const size = Math.abs(value);
  if (size >= 10_000) return new Intl.NumberFormat(locale, { notation: "compact", maximumFractionDigits: 1 }).format(value);
  const decimals = !Number.isInteger(value) && size > 0 && size < 10 ? 1 : 0;
  return new Intl.NumberFormat(locale, { maximumFractionDigits: decimals }).format(value);
}

export function seriesColors(theme: ChartTheme, n: number): string[] {
  const cycle = [theme.colors.accent, theme.colors.accent2, theme.colors.muted, "#7c3aed", "#0284c7", "#65a30d", "#db2777", "#d97706", "#475569"];
  return Array.from({ length: n }, (_, i) => cycle[i % cycle.length]);
}

export interface PieSlice {
  readonly label: string;
  readonly value: number;
  readonly share: number;
  readonly path: string;
  /** Position of the category among all categories: the slice's colour. */
  readonly index: number;
  /** Shares of the slices before this one. */
  readonly before: number;
}

const p2 = (n: number) => n.toFixed(2);

export function pieSlices(data: ChartData, cx: number, cy: number, r: number): PieSlice[] {
  const values = data.categories.map((_, i) => data.series[0]?.values[i] ?? 0);
  const taking = values.map((v, i) => ({ v, i })).filter(({ v }) => v > 0);
  const total = taking.reduce((s, { v }) => s + v, 0);
  if (!(total > 0)) return [];
  let before = 0;
  return taking.map(({ v, i }) => {
    const share = v / total;
    const a0 = -Math.PI / 2 + before * 2 * Math.PI, a1 = a0 + share * 2 * Math.PI;
    const path =
      share >= 0.9999
        ? `M${cx - r} ${cy} A${r} ${r} 0 1 1 ${cx + r} ${cy} A${r} ${r} 0 1 1 ${cx - r} ${cy} Z`
        : `M${p2(cx)} ${p2(cy)} L${p2(cx + r * Math.cos(a0))} ${p2(cy + r * Math.sin(a0))} A${p2(r)} ${p2(r)} 0 ${share > 0.5 ? 1 : 0} 1 ${p2(cx + r * Math.cos(a1))} ${p2(cy + r * Math.sin(a1))} Z`;
    const slice = { label: data.categories[i], value: v, share, path, index: i, before };
    before += share;
    return slice;
  });
}
