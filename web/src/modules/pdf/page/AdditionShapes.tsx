// How each addition looks on the page, drawn in an SVG whose units are PDF points.
import type { PdfAddition, Rotation } from "../model/types";
import { correctionLayout, fitFactor } from "../engine/correctionGeometry";

const SCREEN_FONTS = { sans: "Helvetica, Arial, sans-serif", serif: "'Times New Roman', Times, serif", mono: "'Courier New', Courier, monospace" } as const;

let measurer: CanvasRenderingContext2D | null = null;
function measure(text: string, font: string): number {
  measurer ??= document.createElement("canvas").getContext("2d");
  if (!measurer) return text.length * 0.5;
  measurer.font = font;
  return measurer.measureText(text).width;
}

export function AdditionShape({ addition: a, selected, pageRotation }: { addition: PdfAddition; selected: boolean; pageRotation: Rotation }) {
  const outline = selected ? { stroke: "#2563eb", strokeWidth: 1, strokeDasharray: "3 2" } : {};
  switch (a.kind) {
    case "highlight":
      return <rect data-addition={a.id} x={a.x} y={a.y} width={a.w} height={a.h} fill={a.color} fillOpacity={0.4} style={{ mixBlendMode: "multiply" }} {...outline} />;
    case "cover":
      return <rect data-addition={a.id} data-kind="cover" x={a.x} y={a.y} width={a.w} height={a.h} fill="#ffffff" {...outline} />;
    case "stroke":
      return (
        <polyline data-addition={a.id} points={a.points.map((p) => p.join(",")).join(" ")} fill="none" stroke={a.color} strokeWidth={a.width} strokeLinecap="round" strokeLinejoin="round" />
      );
    case "text":
      return (
        <text data-addition={a.id} x={a.x} y={a.y} fontSize={a.size} fill={a.color} fontFamily={SCREEN_FONTS.sans} {...(selected ? { textDecoration: "underline" } : {})}>
          {a.text.split("\n").map((line, i) => (
            <tspan key={i} x={a.x} y={a.y + 0.92 * a.size + i * 1.2 * a.size}>
              {line || " "}
            </tspan>
          ))}
        </text>
      );
    case "comment":
      return (
        <g data-addition={a.id}>
          <rect x={a.x} y={a.y} width={18} height={18} rx={3} fill="#ffd200" stroke="#a16207" strokeWidth={0.8} />
          {selected && (
            <foreignObject x={a.x + 22} y={a.y} width={220} height={140}>
              <div className="whitespace-pre-wrap rounded border border-amber-400 bg-amber-50 p-1 text-[9px] text-black">{a.text}</div>
            </foreignObject>
          )}
        </g>
      );
    case "image":
      return (
        <g data-addition={a.id}>
          <image href={a.dataUrl} x={a.x} y={a.y} width={a.w} height={a.h} preserveAspectRatio="none" />
          {selected && <rect x={a.x} y={a.y} width={a.w} height={a.h} fill="none" {...outline} />}
        </g>
      );
    case "replace": {
      const layout = correctionLayout(a, pageRotation);
      const font = `${a.italic ? "italic " : ""}${a.bold ? "bold " : ""}${a.size}px ${SCREEN_FONTS[a.font]}`;
      const f = fitFactor(a, layout.d, (t) => measure(t, font));
      const { x, y } = layout.start;
      return (
        <g data-addition={a.id}>
          <rect x={layout.cover.x} y={layout.cover.y} width={layout.cover.w} height={layout.cover.h} fill={a.background} {...outline} />
          <text
            transform={`translate(${x} ${y}) rotate(${layout.d}) scale(${f} 1)`}
            fontSize={a.size}
            fill={a.color}
            fontFamily={SCREEN_FONTS[a.font]}
            fontWeight={a.bold ? "bold" : "normal"}
            fontStyle={a.italic ? "italic" : "normal"}
          >
            {a.text}
          </text>
        </g>
      );
    }
  }
}
