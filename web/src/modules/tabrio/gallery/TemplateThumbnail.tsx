// A template's picture as scalable vector graphics, started 30 ms per card after it appears so
// that a gallery of cards does not compute every picture at once; a pulsing placeholder
// stands in until it is ready, and stays when the computation fails.
import { useEffect, useId, useState } from "react";
import type { TemplatePreview } from "../api";
import { type Box, type ChartPanel, type ThumbnailLayout, thumbnailLayout, wrapLines } from "./thumbnail";

export const STAGGER_MS = 30;
const INK = "var(--color-ink)";
const LINE = "var(--color-line)";
const SURFACE = "var(--color-panel)";

function BoxText({ box, clipId }: { box: Box; clipId: string }) {
  const anchor = box.align === "right" ? "end" : box.align === "center" ? "middle" : "start";
  const tx = box.align === "right" ? box.x + box.w - 5 : box.align === "center" ? box.x + box.w / 2 : box.x + 5;
  const common = {
    textAnchor: anchor,
    fontSize: box.size,
    fontWeight: box.bold ? 700 : 400,
    fontStyle: box.italic ? "italic" : "normal",
    fill: box.color ?? INK,
    clipPath: `url(#${clipId})`,
  } as const;
  if (!box.wrap) return <text x={tx} y={box.y + box.h / 2 + 0.36 * box.size} {...common}>{box.text}</text>;
  return (
    <text x={tx} y={box.y + 5 + box.size} {...common}>
      {wrapLines(box.text, box.w, box.size).map((line, i) => (
        <tspan key={i} x={tx} dy={i === 0 ? 0 : 1.25 * box.size}>
          {line}
        </tspan>
      ))}
    </text>
  );
}

function Chart({ chart }: { chart: ChartPanel }) {
  const left = chart.x + 14;
  const right = chart.x + chart.w - 14;
  const top = chart.y + (chart.title ? 34 : 14);
  const bottom = chart.y + chart.h - 14;
  const all = chart.series.flatMap((s) => s.values);
  const lo = Math.min(0, ...all);
  const hi = Math.max(0, ...all);
  const span = hi - lo || 1;
  const yOf = (v: number) => bottom - ((v - lo) / span) * (bottom - top);
  const n = Math.max(1, chart.labels.length);
  const band = (right - left) / n;
  let marks: React.ReactNode = null;
  if (chart.type === "donut" || chart.type === "pie") {
    const values = (chart.series[0]?.values ?? []).map((v) => Math.max(0, v));
    const total = values.reduce((a, b) => a + b, 0) || 1;
    const cx = (left + right) / 2;
    const cy = (top + bottom) / 2;
    const radius = Math.min(right - left, bottom - top) / 2;
    let angle = 0;
    marks = values.map((v, i) => {
      const start = angle;
      angle += (v / total) * 2 * Math.PI;
      const point = (a: number, rr: number) => `${cx + rr * Math.sin(a)} ${cy - rr * Math.cos(a)}`;
      const large = angle - start > Math.PI ? 1 : 0;
      const inner = chart.type === "donut" ? radius * 0.58 : 0;
      const whole = v / total >= 0.9999;
      const end = whole ? start + 2 * Math.PI - 0.0001 : angle;
      const d = `M ${point(start, radius)} A ${radius} ${radius} 0 ${large} 1 ${point(end, radius)} ${
        inner > 0 ? `L ${point(end, inner)} A ${inner} ${inner} 0 ${large} 0 ${point(start, inner)}` : `L ${cx} ${cy}`
      } Z`;
      return v > 0 ? <path key={i} d={d} fill={chart.sliceColors[i] ?? "#94a3b8"} /> : null;
    });
  } else if (chart.type === "line" || chart.type === "area") {
    marks = chart.series.map((s, i) => (
      <polyline key={i} fill="none" stroke={s.color} strokeWidth={3} points={s.values.map((v, k) => `${left + band * (k + 0.5)},${yOf(v)}`).join(" ")} />
    ));
  } else if (chart.type === "scatter") {
    const xs = chart.labels.map(Number);
    const finite = xs.filter(Number.isFinite);
    const xlo = Math.min(...finite);
    const xspan = Math.max(...finite) - xlo || 1;
    marks = chart.series.map((s, i) =>
      s.values.map((v, k) =>
        Number.isFinite(xs[k]) ? <circle key={`${i}-${k}`} cx={left + ((xs[k]! - xlo) / xspan) * (right - left)} cy={yOf(v)} r={4} fill={s.color} opacity={0.8} /> : null,
      ),
    );
  } else {
    const share = (band * 0.75) / Math.max(1, chart.series.length);
    marks = chart.series.map((s, i) =>
      s.values.map((v, k) => {
        const x = left + band * k + band * 0.125 + share * i;
        const y0 = yOf(0);
        const y1 = yOf(v);
        return <rect key={`${i}-${k}`} x={x} y={Math.min(y0, y1)} width={share * 0.9} height={Math.abs(y1 - y0)} fill={s.color} />;
      }),
    );
  }
  return (
    <g data-testid="thumbnail-chart">
      <rect x={chart.x} y={chart.y} width={chart.w} height={chart.h} rx={6} fill={SURFACE} stroke={LINE} strokeWidth={1.5} />
      {chart.title && (
        <text x={chart.x + 14} y={chart.y + 22} fontSize={14} fontWeight={700} fill={INK}>
          {chart.title}
        </text>
      )}
      {marks}
    </g>
  );
}

export function ThumbnailPicture({ layout }: { layout: ThumbnailLayout }) {
  const prefix = useId().replace(/:/g, "");
  return (
    <svg viewBox={`0 0 ${layout.width} ${layout.height}`} className="w-full rounded border border-line bg-panel" role="img" aria-hidden data-testid="template-thumbnail">
      <defs>
        {layout.boxes.map((b, i) =>
          b.text === "" ? null : (
            <clipPath key={i} id={`${prefix}c${i}`}>
              <rect x={b.x + 1} y={b.y} width={Math.max(0, b.clipWidth - 2)} height={b.h} />
            </clipPath>
          ),
        )}
      </defs>
      {layout.colLines.map((x) => (
        <line key={`c${x}`} x1={x + 0.5} y1={0} x2={x + 0.5} y2={layout.height} stroke={LINE} strokeOpacity={0.7} />
      ))}
      {layout.rowLines.map((y) => (
        <line key={`r${y}`} x1={0} y1={y + 0.5} x2={layout.width} y2={y + 0.5} stroke={LINE} strokeOpacity={0.7} />
      ))}
      {layout.boxes.map((b, i) => b.fill && <rect key={`f${i}`} x={b.x} y={b.y} width={b.w} height={b.h} fill={b.fill} />)}
      {layout.boxes.map(
        (b, i) =>
          b.bar && <rect key={`d${i}`} x={b.x + 2} y={b.y + 0.18 * b.h} width={(b.w - 4) * b.bar.ratio} height={0.64 * b.h} rx={2} fill={b.bar.color} opacity={0.75} />,
      )}
      {layout.lines.map((l, i) => (
        <line key={`l${i}`} x1={l.x1} y1={l.y1} x2={l.x2} y2={l.y2} strokeWidth={l.width} stroke={l.color ?? INK} />
      ))}
      {layout.boxes.map((b, i) => {
        if (!b.checkbox) return null;
        const side = Math.min(14, b.h - 6);
        const x = b.x + (b.w - side) / 2;
        const y = b.y + (b.h - side) / 2;
        return (
          <g key={`k${i}`}>
            <rect x={x} y={y} width={side} height={side} rx={3} strokeWidth={1.5} fill={b.checkbox.checked ? "#0d9488" : "none"} stroke={b.checkbox.checked ? "#0d9488" : "#94a3b8"} />
            {b.checkbox.checked && (
              <polyline
                points={`${x + side * 0.22},${y + side * 0.52} ${x + side * 0.42},${y + side * 0.72} ${x + side * 0.78},${y + side * 0.3}`}
                fill="none"
                stroke="#ffffff"
                strokeWidth={1.8}
                strokeLinecap="round"
                strokeLinejoin="round"
              />
            )}
          </g>
        );
      })}
      {layout.boxes.map((b, i) => (b.text === "" || b.checkbox ? null : <BoxText key={`t${i}`} box={b} clipId={`${prefix}c${i}`} />))}
      {layout.charts.map((c, i) => (
        <Chart key={`g${i}`} chart={c} />
      ))}
    </svg>
  );
}

export function TemplateThumbnail({ preview, order, language }: { preview: TemplatePreview; order: number; language: string }) {
  const [layout, setLayout] = useState<ThumbnailLayout | null>(null);
  useEffect(() => {
    const timer = setTimeout(() => {
      try {
        setLayout(thumbnailLayout(preview, language));
      } catch {
        setLayout(null);
      }
    }, STAGGER_MS * order);
    return () => clearTimeout(timer);
  }, [preview, order, language]);

  if (!layout) return <div aria-hidden className="aspect-[5/3] w-full animate-pulse rounded bg-line/60" />;
  return <ThumbnailPicture layout={layout} />;
}
