// One overlay shape drawn on screen: its outline (or image), its wrapped text and, when
// selected, the selection box. The slideshow and the editing canvas both draw with it.
import { contrastColor, dashPattern, fontStack, overlayShapePath, shapeBox, shapeTextLines } from "./geometry";
import type { OverlayShape } from "./model";

export function ShapeView({ shape, selected = false }: { shape: OverlayShape; selected?: boolean }) {
  const box = shapeBox(shape);
  const cx = box.x + box.w / 2;
  const cy = box.y + box.h / 2;
  const text = shape.text ? shapeTextLines(shape.text, box) : null;
  const transparent = shape.type === "textBox" && shape.fillColor === "FFFFFF";
  const dash = dashPattern(shape.strokeStyle, shape.strokeWidth) ?? (shape.type === "textBox" && shape.strokeWidth === 0 ? "0.5 0.5" : undefined);
  return (
    <g transform={shape.rotation ? `rotate(${shape.rotation} ${cx} ${cy})` : undefined}>
      {shape.type === "image" && shape.imageData?.startsWith("data:image/") ? (
        <image href={shape.imageData} x={box.x} y={box.y} width={box.w} height={box.h} preserveAspectRatio="xMidYMid meet" />
      ) : (
        <path d={overlayShapePath(shape.type, box)} fill={transparent ? "transparent" : `#${shape.fillColor}`} stroke={`#${shape.strokeColor}`} strokeWidth={shape.type === "textBox" && shape.strokeWidth === 0 ? 0.1 : shape.strokeWidth} strokeDasharray={dash} />
      )}
      {text && (
        <text x={cx} y={cy} fontSize={text.fontSize} fontFamily={fontStack(shape.fontFamily)} fill={`#${shape.textColor || contrastColor(shape.fillColor)}`} textAnchor="middle" dominantBaseline="middle">
          {text.lines.map((line, i) => (
            <tspan key={i} x={cx} dy={i === 0 ? `${-((text.lines.length - 1) / 2) * 1.2}em` : "1.2em"}>{line}</tspan>
          ))}
        </text>
      )}
      {selected && <rect x={box.x - 0.5} y={box.y - 0.5} width={box.w + 1} height={box.h + 1} fill="none" stroke={shape.locked ? "#F59E0B" : "#3B82F6"} strokeWidth={0.4} strokeDasharray="1 0.7" />}
    </g>
  );
}
