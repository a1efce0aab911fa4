// @vitest-environment jsdom
// Hand-written packages holding the cases office suites produce that our own writers do not.
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { docText } from "../model/text";
import type { SlideElement } from "../model/types";
import { odpToDeck } from "./odpReader";
import { pptxToDeck } from "./pptxReader";

const NS = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';
const RELS = (targets: string[]) =>
  `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${targets.map((t, i) => `<Relationship Id="rId${i + 1}" Target="${t}"/>`).join("")}</Relationships>`;
const xfrm = (x: number, y: number, w: number, h: number, extra = "") => `<a:xfrm${extra}><a:off x="${x}" y="${y}"/><a:ext cx="${w}" cy="${h}"/></a:xfrm>`;
const ph = (type: string, idx = "") => `<p:nvSpPr><p:cNvPr id="2" name=""/><p:cNvSpPr/><p:nvPr><p:ph${type ? ` type="${type}"` : ""}${idx ? ` idx="${idx}"` : ""}/></p:nvPr></p:nvSpPr>`;
const body = (paragraphs: string) => `<p:txBody><a:bodyPr/>${paragraphs}</p:txBody>`;
const para = (text: string, pPr = "", rPr = "") => `<a:p>${pPr}<a:r>${rPr}<a:t>${text}</a:t></a:r></a:p>`;

async function pptx(spTree: string, size = "") {
  const zip = new JSZip();
  zip.file("ppt/presentation.xml", `<p:presentation ${NS}>${size}<p:sldIdLst><p:sldId id="256" r:id="rId1"/></p:sldIdLst></p:presentation>`);
  zip.file("ppt/_rels/presentation.xml.rels", RELS(["slides/slide1.xml"]));
  zip.file("ppt/slides/slide1.xml", `<p:sld ${NS}><p:cSld><p:spTree>${spTree}</p:spTree></p:cSld></p:sld>`);
  zip.file("ppt/slides/_rels/slide1.xml.rels", RELS(["../slideLayouts/slideLayout1.xml"]));
  zip.file("ppt/slideLayouts/slideLayout1.xml", `<p:sldLayout ${NS}><p:cSld><p:spTree><p:sp>${ph("", "5")}<p:spPr>${xfrm(952500, 952500, 1905000, 952500)}</p:spPr></p:sp></p:spTree></p:cSld></p:sldLayout>`);
  zip.file("ppt/slideLayouts/_rels/slideLayout1.xml.rels", RELS(["../slideMasters/slideMaster1.xml"]));
  zip.file("ppt/slideMasters/slideMaster1.xml", `<p:sldMaster ${NS}><p:cSld><p:spTree><p:sp>${ph("title")}<p:spPr>${xfrm(95250, 190500, 9525000, 952500)}</p:spPr></p:sp></p:spTree></p:cSld></p:sldMaster>`);
  return pptxToDeck(await zip.generateAsync({ type: "uint8array" }));
}

const elements = (deck: { slides: readonly { elements: readonly SlideElement[] }[] }) => deck.slides[0].elements;

describe("PowerPoint reader", () => {
  it.each([
    ["", { w: 1280, h: 720 }], ['<p:sldSz cx="9144000" cy="6858000"/>', { w: 960, h: 720 }],
  ])("reads the slide size %s", async (size, expected) => {
    expect((await pptx(`<p:sp>${ph("title")}${body(para("T"))}</p:sp>`, size)).deck.size).toEqual(expected);
  });

  it("places placeholders by the layout's idx, then the master's type, and skips date, footer and number", async () => {
    const { deck, report } = await pptx(
      `<p:sp>${ph("body", "5")}${body(para("Corps") + para("Sans puce", "<a:pPr><a:buNone/></a:pPr>"))}</p:sp>` +
        `<p:sp>${ph("title")}${body(para("Titre", "", '<a:rPr sz="1850" b="1"><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:rPr>'))}</p:sp>` +
        ["dt", "ftr", "sldNum"].map((t) => `<p:sp>${ph(t)}${body(para("x"))}</p:sp>`).join(""),
    );
    const [bodyEl, title] = elements(deck);
    expect(bodyEl).toMatchObject({ kind: "text", role: "body", x: 100, y: 100, w: 200, h: 100 });
    expect(bodyEl.kind === "text" && bodyEl.doc.content?.map((b) => b.type)).toEqual(["bulletList", "paragraph"]);
    expect(title).toMatchObject({ role: "title", x: 10, y: 20, w: 1000, h: 100 });
    expect(title.kind === "text" && title.doc.content?.[0].content?.[0].marks).toEqual([{ type: "bold" }, { type: "textStyle", attrs: { fontSize: "18.5pt", color: "#0f766e" } }]);
    expect(report.skipped.other).toBe(3);
  });

  it("flattens groups through their child space under one group id, and reads flipped connectors", async () => {
    const shape = (x: number) => `<p:sp><p:nvSpPr><p:cNvPr id="3" name=""/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>${xfrm(x, 0, 952500, 952500)}<a:prstGeom prst="ellipse"/><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></p:spPr></p:sp>`;
    const group = (inner: string) => `<p:grpSp><p:nvGrpSpPr/><p:grpSpPr><a:xfrm><a:off x="952500" y="952500"/><a:ext cx="3810000" cy="1905000"/><a:chOff x="0" y="0"/><a:chExt cx="1905000" cy="952500"/></a:xfrm></p:grpSpPr>${inner}</p:grpSp>`;
    const { deck } = await pptx(group(shape(0) + group(shape(952500))) + `<p:cxnSp><p:spPr>${xfrm(0, 0, 952500, 476250, ' flipH="1"')}<a:prstGeom prst="bentConnector3"/><a:ln><a:tailEnd type="triangle"/></a:ln></p:spPr></p:cxnSp>`);
    const [a, b, line] = elements(deck);
    expect(a).toMatchObject({ kind: "shape", shape: "ellipse", fill: "#ff0000", x: 100, y: 100, w: 200, h: 200 });
    expect(b.groupId).toBe(a.groupId);
    expect(a.groupId).toMatch(/^g/);
    expect(line).toMatchObject({ kind: "line", routing: "elbow", from: { x: 100, y: 0 }, to: { x: 0, y: 50, arrow: true } });
  });

  it("counts a chart frame and a diagram frame as left out", async () => {
    const frame = (uri: string) => `<p:graphicFrame><p:xfrm><a:off x="0" y="0"/><a:ext cx="9525" cy="9525"/></p:xfrm><a:graphic><a:graphicData uri="${uri}"/></a:graphic></p:graphicFrame>`;
    const { report } = await pptx(`<p:sp>${ph("title")}${body(para("T"))}</p:sp>` + frame("http://schemas.openxmlformats.org/drawingml/2006/chart") + frame("http://schemas.openxmlformats.org/drawingml/2006/diagram"));
    expect(report.skipped).toMatchObject({ charts: 1, other: 1 });
  });
});

const ODF_URIS: Readonly<Record<string, string>> = {
  office: "urn:oasis:names:tc:opendocument:xmlns:office:1.0", style: "urn:oasis:names:tc:opendocument:xmlns:style:1.0", text: "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
  table: "urn:oasis:names:tc:opendocument:xmlns:table:1.0", draw: "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", presentation: "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0",
  svg: "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", fo: "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", xlink: "http://www.w3.org/1999/xlink",
};
const ODF_NS = Object.entries(ODF_URIS).map(([prefix, uri]) => ` xmlns:${prefix}="${uri}"`).join("");

async function odp(page: string, automatic = "") {
  const zip = new JSZip();
  zip.file("content.xml", `<office:document-content${ODF_NS}><office:automatic-styles>${automatic}</office:automatic-styles><office:body><office:presentation><draw:page>${page}</draw:page></office:presentation></office:body></office:document-content>`);
  return odpToDeck(await zip.generateAsync({ type: "uint8array" }));
}
const frame = (inner: string, extra = "") => `<draw:frame svg:x="1cm" svg:y="1cm" svg:width="5cm" svg:height="2cm"${extra}>${inner}</draw:frame>`;
const list = (items: string[], extra = "") => `<text:list${extra}>${items.map((i) => `<text:list-item><text:p>${i}</text:p></text:list-item>`).join("")}</text:list>`;

describe("OpenDocument reader", () => {
  it("drops an empty title placeholder and counts an embedded chart and a sound", async () => {
    const { deck, report } = await odp(
      frame("<draw:text-box><text:p/></draw:text-box>", ' presentation:class="title" presentation:placeholder="true"') +
        frame('<draw:object xlink:href="./Object 1"/>') + frame('<draw:plugin xlink:href="son.wav"/>') + frame("<draw:text-box><text:p>Reste</text:p></draw:text-box>"),
    );
    expect(elements(deck)).toHaveLength(1);
    expect(report).toMatchObject({ texts: 1, skipped: { charts: 1, media: 1, other: 0 } });
  });

  it("reads a named path as its shape kind", async () => {
    const { deck } = await odp('<draw:path draw:name="Losange 3" svg:x="0cm" svg:y="0cm" svg:width="2cm" svg:height="2cm" svg:viewBox="0 0 10 10" svg:d="M0 0"/>');
    expect(elements(deck)[0]).toMatchObject({ kind: "shape", shape: "diamond" });
  });

  it.each([
    ["", 1], [' text:continue-numbering="false"', 2],
  ])("joins consecutive bulleted lists unless numbering restarts (%s)", async (extra, count) => {
    const styles = '<text:list-style style:name="L1"><text:list-level-style-bullet text:level="1"/></text:list-style>';
    const { deck } = await odp(frame(`<draw:text-box>${list(["Un"], ' text:style-name="L1"')}${list(["Deux"], ` text:style-name="L1"${extra}`)}</draw:text-box>`), styles);
    const text = elements(deck)[0];
    expect(text.kind === "text" && text.doc.content?.map((b) => b.type)).toEqual(Array(count).fill("bulletList"));
    expect(text.kind === "text" && docText(text.doc)).toBe("Un\nDeux");
  });

  it("refuses pictures outside the package", async () => {
    const image = (href: string) => frame(`<draw:image xlink:href="${href}"/>`);
    const { report } = await odp(["../secret.png", "/etc/x.png", "https://example.invalid/a.png", "Pictures/absent.png"].map(image).join("") + frame("<draw:text-box><text:p>x</text:p></draw:text-box>"));
    expect(report.skipped.images).toBe(4);
  });
});
