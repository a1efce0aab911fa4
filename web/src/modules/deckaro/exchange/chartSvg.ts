// The SVG text of a chart element as the slide view draws it, for packages that carry charts
// as pictures.
import { createElement } from "react";
import type { ChartElement, DeckTheme } from "../model/types";
import { SlideChart } from "../../../ui/chart/SlideChart";

const SVG_NS = 'xmlns="http://www.w3.org/2000/svg"';

export async function chartSvgRenderer(theme: DeckTheme): Promise<(chart: ChartElement) => string | undefined> {
  const { renderToStaticMarkup } = await import("react-dom/server");
  return (chart) => {
    try {
      const markup = renderToStaticMarkup(createElement(SlideChart, { theme, element: chart }));
      if (!markup.startsWith("<svg")) return undefined;
      return markup.includes(SVG_NS) ? markup : markup.replace("<svg", `<svg ${SVG_NS}`);
    } catch {
      return undefined;
    }
  };
}
