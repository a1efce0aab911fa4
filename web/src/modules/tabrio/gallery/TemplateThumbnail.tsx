// A template's picture as scalable vector graphics, started 30 ms per card after it appears so
// that a gallery of cards does not compute every picture at once; a pulsing placeholder
// stands in until it is ready, and stays when the computation fails.
import { useEffect, useState } from "react";
import type { TemplatePreview } from "../api";
import { type ThumbnailLayout, thumbnailLayout } from "./thumbnail";

export const STAGGER_MS = 30;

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
  return (
    <svg viewBox={`0 0 ${layout.width} ${layout.height}`} className="w-full rounded border border-line bg-panel" role="img" aria-hidden data-testid="template-thumbnail">
      {layout.colLines.map((x) => (
        <line key={`c${x}`} x1={x + 0.5} y1={0} x2={x + 0.5} y2={layout.height} stroke="var(--color-line)" strokeOpacity={0.7} />
      ))}
      {layout.rowLines.map((y) => (
        <line key={`r${y}`} x1={0} y1={y + 0.5} x2={layout.width} y2={y + 0.5} stroke="var(--color-line)" strokeOpacity={0.7} />
      ))}
      {layout.boxes.map((b) => b.fill && <rect key={`f${b.x},${b.y}`} x={b.x} y={b.y} width={b.w} height={b.h} fill={b.fill} />)}
      {layout.lines.map((l, i) => (
        <line key={`l${i}`} x1={l.x1} y1={l.y1} x2={l.x2} y2={l.y2} strokeWidth={l.width} stroke={l.color ?? "var(--color-ink)"} />
      ))}
      {layout.boxes.map((b) => {
        if (b.checkbox) {
          const side = Math.min(14, b.h - 6);
          return (
            <rect
              key={`k${b.x},${b.y}`}
              x={b.x + (b.w - side) / 2}
              y={b.y + (b.h - side) / 2}
              width={side}
              height={side}
              rx={3}
              strokeWidth={1.5}
              fill={b.checkbox.checked ? "#0d9488" : "none"}
              stroke={b.checkbox.checked ? "#0d9488" : "#94a3b8"}
            />
          );
        }
        if (b.text === "") return null;
        const anchor = b.align === "right" ? "end" : b.align === "center" ? "middle" : "start";
        const tx = b.align === "right" ? b.x + b.w - 4 : b.align === "center" ? b.x + b.w / 2 : b.x + 4;
        return (
          <text
            key={`t${b.x},${b.y}`}
            x={tx}
            y={b.y + b.h / 2}
            dominantBaseline="central"
            textAnchor={anchor}
            fontSize={b.size}
            fontWeight={b.bold ? 700 : 400}
            fontStyle={b.italic ? "italic" : "normal"}
            fill={b.color ?? "var(--color-ink)"}
          >
            {b.text}
          </text>
        );
      })}
    </svg>
  );
}
