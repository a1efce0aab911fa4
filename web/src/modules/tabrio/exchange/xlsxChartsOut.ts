// The page's floating charts written into an XLSX package as the format keeps them: one chart
// part each, a drawing per sheet that anchors them, and the relationships and content types
// that tie them in. Each series refers to its column of the source sheet, so the office
// programs draw the chart from the cells.
import type { FloatingChart } from "../settings/documents";
import { type Parts, partText, setPart } from "./zipParts";

const EMU_PER_PX = 9525;
const NS_C = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main";
const NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const esc = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
const colIndex = (letters: string) => [...letters.toUpperCase()].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;

/** The chart part of one chart whose data sits on the sheet `sheet`; null when its range does not read. */
export function chartXml(config: FloatingChart["config"], sheet: string): string | null {
  const m = /^([A-Z]{1,3})(\d+):([A-Z]{1,3})(\d+)$/i.exec(config.source.range.trim());
  if (!m) return null;
  const top = Number(m[2]) + (config.source.hasHeaderRow ? 1 : 0);
  const bottom = Number(m[4]);
  if (bottom < top) return null;
  const quotedSheet = `'${sheet.replace(/'/g, "''")}'`;
  const ref = (col: string, r1: number, r2 = r1) => `${quotedSheet}!$${col.toUpperCase()}$${r1}${r2 === r1 ? "" : `:$${col.toUpperCase()}$${r2}`}`;
  const scatter = config.type === "scatter";
  const round = config.type === "pie" || config.type === "donut";
  const x = config.xAxisColumn;
  const series = config.series
    .filter((s) => colIndex(s.column) >= 0)
    .map((s, i) => {
      const label = config.source.hasHeaderRow
        ? `<c:tx><c:strRef><c:f>${esc(ref(s.column, top - 1))}</c:f><c:strCache><c:ptCount val="1"/><c:pt idx="0"><c:v>${esc(s.label)}</c:v></c:pt></c:strCache></c:strRef></c:tx>`
        : `<c:tx><c:v>${esc(s.label)}</c:v></c:tx>`;
      const color = s.color && /^#[0-9a-f]{6}$/i.test(s.color) && !round ? `<c:spPr><a:solidFill><a:srgbClr val="${s.color.slice(1).toUpperCase()}"/></a:solidFill></c:spPr>` : "";
      const marker = config.type === "line" || scatter ? '<c:marker><c:symbol val="none"/></c:marker>' : "";
      const data = scatter
        ? `<c:xVal><c:numRef><c:f>${esc(ref(x, top, bottom))}</c:f></c:numRef></c:xVal><c:yVal><c:numRef><c:f>${esc(ref(s.column, top, bottom))}</c:f></c:numRef></c:yVal>`
        : `<c:cat><c:strRef><c:f>${esc(ref(x, top, bottom))}</c:f></c:strRef></c:cat><c:val><c:numRef><c:f>${esc(ref(s.column, top, bottom))}</c:f></c:numRef></c:val>`;
      const smooth = config.type === "line" || scatter ? '<c:smooth val="0"/>' : "";
      return `<c:ser><c:idx val="${i}"/><c:order val="${i}"/>${label}${color}${marker}${data}${smooth}</c:ser>`;
    })
    .join("");
  if (!series) return null;
  const axes = '<c:axId val="1"/><c:axId val="2"/>';
  const group = {
    bar: `<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:varyColors val="0"/>${series}${axes}</c:barChart>`,
    line: `<c:lineChart><c:grouping val="standard"/><c:varyColors val="0"/>${series}<c:marker val="1"/>${axes}</c:lineChart>`,
    area: `<c:areaChart><c:grouping val="standard"/><c:varyColors val="0"/>${series}${axes}</c:areaChart>`,
    scatter: `<c:scatterChart><c:scatterStyle val="lineMarker"/><c:varyColors val="0"/>${series}${axes}</c:scatterChart>`,
    pie: `<c:pieChart><c:varyColors val="1"/>${series}<c:firstSliceAng val="0"/></c:pieChart>`,
    donut: `<c:doughnutChart><c:varyColors val="1"/>${series}<c:firstSliceAng val="0"/><c:holeSize val="50"/></c:doughnutChart>`,
  }[config.type];
  const grid = config.showGrid ? "<c:majorGridlines/>" : "";
  const axis = (id: number, cross: number, pos: string, kind: "catAx" | "valAx", lines: string) =>
    `<c:${kind}><c:axId val="${id}"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/><c:axPos val="${pos}"/>${lines}<c:crossAx val="${cross}"/></c:${kind}>`;
  const axisXml = round ? "" : axis(1, 2, "b", scatter ? "valAx" : "catAx", "") + axis(2, 1, "l", "valAx", grid);
  const title = config.title
    ? `<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>${esc(config.title)}</a:t></a:r></a:p></c:rich></c:tx><c:overlay val="0"/></c:title><c:autoTitleDeleted val="0"/>`
    : '<c:autoTitleDeleted val="1"/>';
  const legend = config.showLegend ? '<c:legend><c:legendPos val="r"/><c:overlay val="0"/></c:legend>' : "";
  return (
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><c:chartSpace xmlns:c="${NS_C}" xmlns:a="${NS_A}" xmlns:r="${NS_R}"><c:chart>${title}` +
    `<c:plotArea><c:layout/>${group}${axisXml}</c:plotArea>${legend}<c:plotVisOnly val="1"/></c:chart></c:chartSpace>`
  );
}

/** Puts `xml` into a sheet part where the format places its drawing: before the comments' drawing and what follows it. */
function withDrawing(sheetXml: string, xml: string): string {
  const at = /<(?:legacyDrawing|legacyDrawingHF|picture|oleObjects|controls|webPublishItems|tableParts|extLst)[\s>/]|<\/worksheet>/.exec(sheetXml);
  return at ? sheetXml.slice(0, at.index) + xml + sheetXml.slice(at.index) : sheetXml;
}

/**
 * Writes the charts of each sheet (`charts[i]`, with the name of the sheet each takes its data
 * from) into the package; answers how many could not be written.
 */
export async function addCharts(parts: Parts, charts: readonly (readonly { chart: FloatingChart; sourceSheet: string | null }[])[]): Promise<number> {
  let left = 0;
  let chartNo = 0;
  const types: string[] = [];
  for (let i = 0; i < charts.length; i++) {
    const anchors: string[] = [];
    const rels: string[] = [];
    for (const { chart, sourceSheet } of charts[i]!) {
      const xml = sourceSheet === null ? null : chartXml(chart.config, sourceSheet);
      if (!xml) {
        left++;
        continue;
      }
      chartNo++;
      setPart(parts, `xl/charts/chart${chartNo}.xml`, xml);
      types.push(`<Override PartName="/xl/charts/chart${chartNo}.xml" ContentType="application/vnd.openxmlformats-officedocument.drawingml.chart+xml"/>`);
      const rid = `rId${rels.length + 1}`;
      rels.push(`<Relationship Id="${rid}" Type="${NS_R}/chart" Target="../charts/chart${chartNo}.xml"/>`);
      const a = chart.anchor;
      anchors.push(
        `<xdr:oneCellAnchor><xdr:from><xdr:col>${a.col}</xdr:col><xdr:colOff>${a.dx * EMU_PER_PX}</xdr:colOff><xdr:row>${a.row}</xdr:row><xdr:rowOff>${a.dy * EMU_PER_PX}</xdr:rowOff></xdr:from>` +
          `<xdr:ext cx="${chart.width * EMU_PER_PX}" cy="${chart.height * EMU_PER_PX}"/>` +
          `<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="${anchors.length + 2}" name="Chart ${anchors.length + 1}"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm>` +
          `<a:graphic><a:graphicData uri="${NS_C}"><c:chart xmlns:c="${NS_C}" r:id="${rid}"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:oneCellAnchor>`,
      );
    }
    if (anchors.length === 0) continue;
    const drawing = `xl/drawings/drawing${i + 1}.xml`;
    setPart(parts, drawing, `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="${NS_A}" xmlns:r="${NS_R}">${anchors.join("")}</xdr:wsDr>`);
    setPart(parts, `xl/drawings/_rels/drawing${i + 1}.xml.rels`, `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${rels.join("")}</Relationships>`);
    types.push(`<Override PartName="/${drawing}" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>`);
    const sheetRels = `xl/worksheets/_rels/sheet${i + 1}.xml.rels`;
    const existing = partText(parts, sheetRels) ?? '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"></Relationships>';
    setPart(parts, sheetRels, existing.replace("</Relationships>", `<Relationship Id="rIdDrawing1" Type="${NS_R}/drawing" Target="../drawings/drawing${i + 1}.xml"/></Relationships>`));
    const part = `xl/worksheets/sheet${i + 1}.xml`;
    const sheetXml = partText(parts, part);
    if (sheetXml) setPart(parts, part, withDrawing(sheetXml, '<drawing r:id="rIdDrawing1"/>'));
  }
  if (types.length > 0) {
    const ct = partText(parts, "[Content_Types].xml")!.replace("</Types>", `${types.join("")}</Types>`);
    setPart(parts, "[Content_Types].xml", ct);
  }
  return left;
}
