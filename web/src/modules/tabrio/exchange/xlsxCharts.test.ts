// @vitest-environment jsdom
// Charts of XLSX sheets as the page's floating charts.
import { describe, expect, it } from "vitest";
import { chartConfig, readRef, sheetCharts } from "./xlsxCharts";
import { partTexts } from "./xmlPart";

const CHART = (group: string) => `<?xml version="1.0"?><c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart>
  <c:title><c:tx><c:rich><a:p><a:r><a:t>Ventes</a:t></a:r></a:p></c:rich></c:tx></c:title>
  <c:plotArea>${group}</c:plotArea><c:legend/></c:chart></c:chartSpace>`;
const SER = (col: string, label: string, color = "") => `<c:ser><c:tx><c:strRef><c:f>Data!$${col}$1</c:f><c:strCache><c:pt idx="0"><c:v>${label}</c:v></c:pt></c:strCache></c:strRef></c:tx>${color ? `<c:spPr><a:solidFill><a:srgbClr val="${color}"/></a:solidFill></c:spPr>` : ""}<c:cat><c:strRef><c:f>Data!$A$2:$A$5</c:f></c:strRef></c:cat><c:val><c:numRef><c:f>Data!$${col}$2:$${col}$5</c:f></c:numRef></c:val></c:ser>`;
const xml = (text: string) => new DOMParser().parseFromString(text, "application/xml");

describe("XLSX charts", () => {
  it("reads references", () => {
    expect(readRef("'Mes données'!$B$2:$B$5")).toEqual({ sheet: "Mes données", c1: "B", r1: 2, c2: "B", r2: 5 });
    expect(readRef("Data!C1")).toEqual({ sheet: "Data", c1: "C", r1: 1, c2: "C", r2: 1 });
    expect(readRef("B2:B5")).toBeNull();
  });

  it("maps a column chart of two series with their header row", () => {
    expect(chartConfig(xml(CHART(`<c:barChart><c:barDir val="col"/>${SER("B", "2025", "4472C4")}${SER("C", "2026")}</c:barChart><c:valAx><c:majorGridlines/></c:valAx>`)))).toEqual({
      sourceSheet: "Data",
      config: {
        type: "bar",
        source: { sheetId: "", range: "A1:C5", hasHeaderRow: true },
        xAxisColumn: "A",
        series: [
          { column: "B", label: "2025", color: "#4472c4" },
          { column: "C", label: "2026" },
        ],
        showLegend: true,
        showGrid: true,
        colorScheme: "default",
        title: "Ventes",
      },
    });
  });

  it.each([
    ["doughnutChart", "donut"],
    ["pieChart", "pie"],
    ["lineChart", "line"],
    ["areaChart", "area"],
  ])("maps %s as %s", (group, type) => {
    expect(chartConfig(xml(CHART(`<c:${group}>${SER("B", "x")}</c:${group}>`)))?.config.type).toBe(type);
  });

  it.each([
    ["a kind the page lacks", `<c:radarChart>${SER("B", "x")}</c:radarChart>`],
    ["a series along a row", `<c:barChart><c:ser><c:val><c:numRef><c:f>Data!$B$2:$E$2</c:f></c:numRef></c:val></c:ser></c:barChart>`],
    ["series from two sheets", `<c:barChart>${SER("B", "x")}<c:ser><c:val><c:numRef><c:f>Other!$B$2:$B$5</c:f></c:numRef></c:val></c:ser></c:barChart>`],
  ])("leaves out %s", (_why, group) => {
    expect(chartConfig(xml(CHART(group)))).toBeNull();
  });

  it("places a chart where its drawing anchors it", () => {
    const parts: Record<string, string> = {};
    const zip = { file: (name: string, text: string) => (parts[name] = text) };
    zip.file("xl/worksheets/sheet1.xml", '<worksheet xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetData/><drawing r:id="rId1"/></worksheet>');
    zip.file("xl/worksheets/_rels/sheet1.xml.rels", '<Relationships><Relationship Id="rId1" Target="../drawings/drawing1.xml"/></Relationships>');
    zip.file(
      "xl/drawings/drawing1.xml",
      '<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><xdr:twoCellAnchor><xdr:from><xdr:col>4</xdr:col><xdr:colOff>95250</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>9</xdr:col><xdr:colOff>95250</xdr:colOff><xdr:row>13</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:graphicFrame><c:chart r:id="rId2"/></xdr:graphicFrame></xdr:twoCellAnchor><xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:row>20</xdr:row></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:row>30</xdr:row></xdr:to><xdr:graphicFrame><c:chart r:id="rId3"/></xdr:graphicFrame></xdr:twoCellAnchor></xdr:wsDr>',
    );
    zip.file("xl/drawings/_rels/drawing1.xml.rels", '<Relationships><Relationship Id="rId2" Target="../charts/chart1.xml"/><Relationship Id="rId3" Target="../charts/chart2.xml"/></Relationships>');
    zip.file("xl/charts/chart1.xml", CHART(`<c:lineChart>${SER("B", "x")}</c:lineChart>`));
    zip.file("xl/charts/chart2.xml", CHART(`<c:radarChart>${SER("B", "x")}</c:radarChart>`));
    const { charts, skipped } = sheetCharts(partTexts(parts), "xl/worksheets/sheet1.xml", parts["xl/worksheets/sheet1.xml"]!);
    expect(skipped).toBe(1);
    expect(charts.map((c) => [c.sourceSheet, c.anchor, c.width, c.height])).toEqual([["Data", { col: 4, row: 1, dx: 10, dy: 0 }, 500, 288]]);
  });
});
