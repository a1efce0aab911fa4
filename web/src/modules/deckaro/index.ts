// What other modules use of the decks: the chart as a slide draws it, for a workbook's or a
// dashboard's charts.
export { SlideChart } from "./render/SlideChart";
export type { ChartElement, DeckTheme } from "./model/types";
