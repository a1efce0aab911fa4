// A floating chart of the sheet, drawn by the program's own chart renderer from the cells of
// its source range; a donut is a pie with its middle cut out, a scatter its points joined.
import type { ChartTheme } from "../../../ui/chart/chartGeometry";
import { SlideChart } from "../../../ui/chart/SlideChart";
import type { FloatingChart } from "../settings/documents";

const SCHEMES: Record<FloatingChart["config"]["colorScheme"], readonly [string, string, string]> = {
  default: ["#2563eb", "#f97316", "#64748b"],
  pastel: ["#93c5fd", "#fdba74", "#cbd5e1"],
  monochrome: ["#1e3a8a", "#3b82f6", "#93c5fd"],
};

const SIZE_PT = 9;
const TITLE_HEIGHT = 24;

export function SheetChart({ chart, table, dark }: { chart: FloatingChart; table: string[][]; dark: boolean }) {
  const { config } = chart;
  const [a, b, c] = SCHEMES[config.colorScheme];
  const theme: ChartTheme = {
    colors: {
      background: dark ? "#1f2937" : "#ffffff",
      text: dark ? "#e5e7eb" : "#1f2937",
      muted: c,
      accent: config.series[0]?.color ?? a,
      accent2: config.series[1]?.color ?? b,
    },
    fonts: { body: "inter" },
  };
  const w = chart.width;
  const h = chart.height - (config.title ? TITLE_HEIGHT : 0);
  const kind = config.type === "donut" ? "pie" : config.type === "scatter" ? "line" : config.type;
  const legend = config.showLegend;
  // The pie's geometry as the renderer computes it, for the donut's hole.
  const f = (SIZE_PT * 4) / 3;
  const entries = kind === "pie" ? table.length - 1 : table[0]!.length - 1;
  const band = legend && entries >= 2 ? 1.9 * f : 0;
  const radius = Math.max(4, Math.min(w, h - band) / 2 - 0.6 * f);
  return (
    <div className="flex h-full w-full flex-col" style={{ background: theme.colors.background, color: theme.colors.text }}>
      {config.title && (
        <div className="truncate px-2 text-center text-sm font-semibold" style={{ height: TITLE_HEIGHT, lineHeight: `${TITLE_HEIGHT}px` }}>
          {config.title}
        </div>
      )}
      <div className="relative">
        <SlideChart theme={theme} element={{ chart: kind, cells: table, legend, sizePt: SIZE_PT, w, h }} />
        {config.type === "donut" && (
          <svg className="pointer-events-none absolute left-0 top-0" width={w} height={h}>
            <circle cx={w / 2} cy={(h - band) / 2} r={radius * 0.55} fill={theme.colors.background} />
          </svg>
        )}
      </div>
    </div>
  );
}
