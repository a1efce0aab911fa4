// A chart drawn as one SVG of its box, from its cells and the theme: a deck's chart element,
// and the charts of workbooks and dashboards, drawn alike.
import { useTranslation } from "react-i18next";
import { fontByKey } from "../fonts";
import { chartData, type ChartData } from "./chartData";
import { formatTick, niceTicks, pieSlices, seriesColors, valueRange, type ChartTheme } from "./chartGeometry";

/** What a chart draws: its kind, its cells (a header row, then a row per category), its box. */
export interface ChartSpec {
  readonly chart: "bar" | "line" | "area" | "pie";
  readonly cells: readonly (readonly string[])[];
  readonly legend: boolean;
  /** The text size, in points. */
  readonly sizePt: number;
  readonly w: number;
  readonly h: number;
}

const p2 = (n: number) => n.toFixed(2);
const ellipsis = (text: string, keep: number, max: number) => (text.length > max ? `${text.slice(0, keep)}\u2026` : text);

function Legend({ entries, colors, f, w, h, muted }: { entries: readonly string[]; colors: readonly string[]; f: number; w: number; h: number; muted: string }) {
  const widths = entries.map((e) => 1.6 * f + Math.min(e.length, 22) * 0.56 * f + f);
  let x = Math.max(0, (w - widths.reduce((a, b) => a + b, 0)) / 2);
  const y = h - 1.2 * f;
  return (
    <g>
      {entries.map((entry, k) => {
        const at = x;
        x += widths[k];
        if (at + widths[k] > w + 1) return null;
        return (
          <g key={k} transform={`translate(${p2(at)} ${p2(y)})`}>
            <rect x={0} y={-0.75 * f} width={0.9 * f} height={0.9 * f} rx={2} fill={colors[k]} />
            <text x={1.3 * f} y={0} fill={muted}>
              {ellipsis(entry, 21, 22)}
            </text>
          </g>
        );
      })}
    </g>
  );
}

function Pie({ data, w, h, f, band, theme }: { data: ChartData; w: number; h: number; f: number; band: number; theme: ChartTheme }) {
  const r = Math.max(4, Math.min(w, h - band) / 2 - 0.6 * f);
  const cx = w / 2, cy = (h - band) / 2;
  const colors = seriesColors(theme, data.categories.length);
  return (
    <g>
      {pieSlices(data, cx, cy, r).map((s) => {
        const mid = -Math.PI / 2 + (s.before + s.share / 2) * 2 * Math.PI;
        return (
          <g key={s.index}>
            <path d={s.path} fill={colors[s.index]} stroke={theme.colors.background} strokeWidth={1.5} />
            {s.share >= 0.06 && (
              <text x={p2(cx + 0.62 * r * Math.cos(mid))} y={p2(cy + 0.62 * r * Math.sin(mid))} textAnchor="middle" dominantBaseline="middle" fill="#ffffff" fontWeight={600}>
                {`${Math.round(s.share * 100)} %`}
              </text>
            )}
          </g>
        );
      })}
    </g>
  );
}

function Plot({ element, data, w, h, f, band, theme, language }: { element: ChartSpec; data: ChartData; w: number; h: number; f: number; band: number; theme: ChartTheme; language: string }) {
  const range = valueRange(data);
  const axis = niceTicks(range.min, range.max, h > 260 ? 5 : 3);
  const labels = axis.ticks.map((t) => formatTick(t, language));
  const left = Math.max(...labels.map((l) => l.length)) * 0.6 * f + 0.8 * f;
  const top = 0.8 * f, bottom = h - band - 1.8 * f, right = w - 0.6 * f;
  const pw = Math.max(10, right - left), ph = Math.max(10, bottom - top);
  const y = (v: number) => bottom - ((v - axis.min) / (axis.max - axis.min)) * ph;
  const n = data.categories.length;
  const slot = pw / n;
  const x = (k: number) => left + slot * (k + 0.5);
  const longest = Math.min(14, Math.max(...data.categories.map((c) => c.length)));
  const every = Math.max(1, Math.ceil((longest * 0.58 * f + 6) / slot));
  const colors = seriesColors(theme, data.series.length);
  const muted = theme.colors.muted;
  const cluster = 0.72 * slot, g = cluster / data.series.length;
  return (
    <g>
      {axis.ticks.map((t, i) => (
        <g key={`t${i}`}>
          <line x1={left} x2={right} y1={y(t)} y2={y(t)} stroke={muted} strokeWidth={1} opacity={t === 0 ? 0.9 : 0.25} />
          <text x={left - 0.5 * f} y={y(t)} textAnchor="end" dominantBaseline="middle" fill={muted}>
            {labels[i]}
          </text>
        </g>
      ))}
      {data.categories.map((c, k) =>
        k % every === 0 ? (
          <text key={`c${k}`} x={x(k)} y={bottom + 1.2 * f} textAnchor="middle" fill={muted}>
            {ellipsis(c, 13, 14)}
          </text>
        ) : null,
      )}
      {element.chart === "bar"
        ? data.series.map((s, p) =>
            s.values.map((v, k) => {
              if (v === undefined) return null;
              const top0 = Math.min(y(0), y(v));
              return <rect key={`b${p}-${k}`} x={x(k) - cluster / 2 + g * p + 0.06 * g} width={Math.max(1, 0.88 * g)} y={top0} height={Math.max(0.5, Math.abs(y(v) - y(0)))} rx={Math.min(3, 0.15 * g)} fill={colors[p]} />;
            }),
          )
        : data.series.map((s, p) => <SeriesRuns key={`s${p}`} values={s.values} x={x} y={y} color={colors[p]} area={element.chart === "area"} f={f} />)}
    </g>
  );
}

function SeriesRuns({ values, x, y, color, area, f }: { values: readonly (number | undefined)[]; x: (k: number) => number; y: (v: number) => number; color: string; area: boolean; f: number }) {
  const runs: { x: number; y: number }[][] = [];
  let run: { x: number; y: number }[] = [];
  values.forEach((v, k) => {
    if (v === undefined) {
      if (run.length) runs.push(run);
      run = [];
    } else run.push({ x: x(k), y: y(v) });
  });
  if (run.length) runs.push(run);
  return (
    <g>
      {runs.map((points, i) => {
        const d = points.map((pt, j) => `${j === 0 ? "M" : "L"}${p2(pt.x)} ${p2(pt.y)}`).join(" ");
        return (
          <g key={i}>
            {area && <path d={`${d} L${p2(points[points.length - 1].x)} ${p2(y(0))} L${p2(points[0].x)} ${p2(y(0))} Z`} fill={color} opacity={0.22} />}
            <path d={d} fill="none" stroke={color} strokeWidth={Math.max(2, 0.16 * f)} strokeLinejoin="round" strokeLinecap="round" />
            {points.length <= 24 && points.map((pt, j) => <circle key={j} cx={pt.x} cy={pt.y} r={Math.max(2.5, 0.2 * f)} fill={color} />)}
          </g>
        );
      })}
    </g>
  );
}

export function SlideChart({ theme, element }: { theme: ChartTheme; element: ChartSpec }) {
  const { i18n } = useTranslation();
  const { w, h } = element;
  const f = (element.sizePt * 4) / 3;
  const data = chartData(element.cells);
  const empty = data.series.length === 0 || data.categories.length === 0;
  const entries = element.chart === "pie" ? data.categories : data.series.map((s) => s.name);
  const legend = !empty && element.legend && entries.length >= 2;
  const band = legend ? 1.9 * f : 0;
  return (
    <svg width={w} height={h} viewBox={`0 0 ${w} ${h}`} style={{ display: "block", fontFamily: fontByKey(theme.fonts.body)?.value, fontSize: f }} fill={theme.colors.text} data-chart={element.chart}>
      {empty ? (
        <rect x={0.5} y={0.5} width={w - 1} height={h - 1} fill="none" stroke={theme.colors.muted} strokeDasharray="6 5" />
      ) : (
        <>
          {element.chart === "pie" ? <Pie data={data} w={w} h={h} f={f} band={band} theme={theme} /> : <Plot element={element} data={data} w={w} h={h} f={f} band={band} theme={theme} language={i18n.language} />}
          {legend && <Legend entries={entries} colors={seriesColors(theme, entries.length)} f={f} w={w} h={h} muted={theme.colors.muted} />}
        </>
      )}
    </svg>
  );
}
