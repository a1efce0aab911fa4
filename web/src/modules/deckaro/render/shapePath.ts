// Outlines of the shape kinds as SVG path data in a w x h box, and the text area they leave.
import type { ShapeKind } from "../model/types";

/** Two decimals at most, shortest form (12.5, 3, 0.33). */
export const fmt = (n: number) => String(Math.round(n * 100) / 100 + 0);

const polygon = (points: readonly (readonly [number, number])[]) =>
  points.map(([x, y], i) => `${i === 0 ? "M" : "L"}${fmt(x)} ${fmt(y)}`).join(" ") + " Z";

export function shapePath(kind: ShapeKind | string, w: number, h: number): string {
  const f = fmt;
  switch (kind) {
    case "roundRect": {
      const r = 0.16 * Math.min(w, h);
      return `M${f(r)} 0 H${f(w - r)} A${f(r)} ${f(r)} 0 0 1 ${f(w)} ${f(r)} V${f(h - r)} A${f(r)} ${f(r)} 0 0 1 ${f(w - r)} ${f(h)} H${f(r)} A${f(r)} ${f(r)} 0 0 1 0 ${f(h - r)} V${f(r)} A${f(r)} ${f(r)} 0 0 1 ${f(r)} 0 Z`;
    }
    case "ellipse":
      return `M0 ${f(h / 2)} A${f(w / 2)} ${f(h / 2)} 0 1 1 ${f(w)} ${f(h / 2)} A${f(w / 2)} ${f(h / 2)} 0 1 1 0 ${f(h / 2)} Z`;
    case "triangle":
      return polygon([[w / 2, 0], [w, h], [0, h]]);
    case "diamond":
      return polygon([[w / 2, 0], [w, h / 2], [w / 2, h], [0, h / 2]]);
    case "pentagon":
      return polygon([[w / 2, 0], [w, 0.38 * h], [0.81 * w, h], [0.19 * w, h], [0, 0.38 * h]]);
    case "hexagon":
      return polygon([[0.25 * w, 0], [0.75 * w, 0], [w, h / 2], [0.75 * w, h], [0.25 * w, h], [0, h / 2]]);
    case "parallelogram":
      return polygon([[0.2 * w, 0], [w, 0], [0.8 * w, h], [0, h]]);
    case "chevron": {
      const n = Math.min(0.3 * w, 0.5 * h);
      return polygon([[0, 0], [w - n, 0], [w, h / 2], [w - n, h], [0, h], [n, h / 2]]);
    }
    case "arrowRight": {
      const n = Math.min(0.4 * w, 0.8 * h);
      return polygon([[0, 0.28 * h], [w - n, 0.28 * h], [w - n, 0], [w, h / 2], [w - n, h], [w - n, 0.72 * h], [0, 0.72 * h]]);
    }
    case "star":
      return polygon(
        Array.from({ length: 10 }, (_, k) => {
          const angle = -Math.PI / 2 + (k * Math.PI) / 5;
          const factor = k % 2 === 0 ? 0.5 : 0.2;
          return [w / 2 + Math.cos(angle) * factor * w, h / 2 + Math.sin(angle) * factor * h] as const;
        }),
      );
    case "callout": {
      const r = 0.12 * Math.min(w, h), b = 0.78 * h;
      return `M${f(r)} 0 H${f(w - r)} A${f(r)} ${f(r)} 0 0 1 ${f(w)} ${f(r)} V${f(b - r)} A${f(r)} ${f(r)} 0 0 1 ${f(w - r)} ${f(b)} H${f(0.38 * w)} L${f(0.2 * w)} ${f(h)} L${f(0.24 * w)} ${f(b)} H${f(r)} A${f(r)} ${f(r)} 0 0 1 0 ${f(b - r)} V${f(r)} A${f(r)} ${f(r)} 0 0 1 ${f(r)} 0 Z`;
    }
    case "cylinder": {
      const e = Math.min(0.14 * h, 0.25 * w);
      return `M0 ${f(e)} A${f(w / 2)} ${f(e)} 0 0 1 ${f(w)} ${f(e)} V${f(h - e)} A${f(w / 2)} ${f(e)} 0 0 1 0 ${f(h - e)} Z M0 ${f(e)} A${f(w / 2)} ${f(e)} 0 0 0 ${f(w)} ${f(e)}`;
    }
    default:
      return `M0 0 H${f(w)} V${f(h)} H0 Z`;
  }
}

export function shapeTextInset(kind: ShapeKind | string): { x: number; y: number } {
  if (["ellipse", "diamond", "hexagon", "star"].includes(kind)) return { x: 0.16, y: 0.16 };
  if (kind === "triangle") return { x: 0.24, y: 0.3 };
  if (["chevron", "parallelogram", "arrowRight"].includes(kind)) return { x: 0.2, y: 0.08 };
  return { x: 0.05, y: 0.05 };
}

export function dashPattern(dash: string, width: number): string | undefined {
  if (dash === "dashed") return `${4 * width} ${3 * width}`;
  if (dash === "dotted") return `${width} ${2 * width}`;
  return undefined;
}
