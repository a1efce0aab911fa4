// A chart tile drawn by the slide charts' own SVG code, sized to the tile and coloured from
// the interface's theme, so a dashboard and a deck draw the same numbers the same way.
import { useLayoutEffect, useRef, useState } from "react";
import type { ChartTheme } from "../../../ui/chart/chartGeometry";
import { SlideChart, type ChartSpec } from "../../../ui/chart/SlideChart";
import { usePrefs } from "../../../prefs/theme";

const FALLBACK = { background: "#ffffff", text: "#1c2330", muted: "#5b6678", accent: "#2f5bd3", accent2: "#0f766e" };

/** The interface's colours as a chart theme; the fixed light colours where the page has none (tests). */
function interfaceTheme(): ChartTheme {
  const style = typeof document === "undefined" ? null : getComputedStyle(document.documentElement);
  const read = (name: string, fallback: string) => style?.getPropertyValue(name).trim() || fallback;
  return {
    colors: {
      background: read("--vx-panel", FALLBACK.background),
      text: read("--vx-ink", FALLBACK.text),
      muted: read("--vx-muted", FALLBACK.muted),
      accent: read("--vx-accent", FALLBACK.accent),
      accent2: FALLBACK.accent2,
    },
    // Not a deck font: the chart inherits the interface's own.
    fonts: { body: "" },
  };
}

export function TileChart({ kind, cells }: { kind: ChartSpec["chart"]; cells: string[][] }) {
  const box = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ w: 0, h: 0 });
  usePrefs((s) => s.theme);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const measure = () => setSize({ w: Math.floor(el.clientWidth), h: Math.floor(el.clientHeight) });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  const element: ChartSpec = { chart: kind, cells, legend: true, sizePt: 8, w: Math.max(size.w, 40), h: Math.max(size.h, 40) };
  return (
    <div ref={box} className="h-full min-h-0 w-full" data-testid="bi-chart" data-chart={kind}>
      {size.w > 0 && size.h > 0 && <SlideChart theme={interfaceTheme()} element={element} />}
    </div>
  );
}
