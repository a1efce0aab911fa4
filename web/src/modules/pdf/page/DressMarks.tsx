// The page dressing as the user works: the watermark across the page's centre and the page number.
import { pageLabel } from "../engine/drawAdditions";
import type { PageDress } from "../model/types";

export function DressMarks({ dress, width, height, position, count }: { dress: PageDress; width: number; height: number; position: number; count: number }) {
  const numbers = dress.numbers;
  const label = numbers ? pageLabel(numbers, position, count) : "";
  const anchor = numbers?.position === "bottom-center" ? "middle" : numbers?.position === "bottom-left" ? "start" : "end";
  const x = numbers?.position === "bottom-center" ? width / 2 : numbers?.position === "bottom-left" ? 28 : width - 28;
  const y = numbers?.position === "top-right" ? 28 + 0.92 * numbers.size : height - 28;
  return (
    <svg className="pointer-events-none absolute inset-0 h-full w-full" viewBox={`0 0 ${width} ${height}`}>
      {dress.watermark && (
        <text x={width / 2} y={height / 2} textAnchor="middle" dominantBaseline="middle" fontFamily="Helvetica, Arial, sans-serif" fontSize={dress.watermark.size}
          fill={dress.watermark.color} fillOpacity={dress.watermark.opacity} transform={`rotate(-45 ${width / 2} ${height / 2})`}>
          {dress.watermark.text}
        </text>
      )}
      {numbers && (
        <text x={x} y={y} textAnchor={anchor} fontFamily="Helvetica, Arial, sans-serif" fontSize={numbers.size} fill="#333333">
          {label}
        </text>
      )}
    </svg>
  );
}
