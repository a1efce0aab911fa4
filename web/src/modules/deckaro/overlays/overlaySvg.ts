// An overlay written as one SVG text, for the slides' HTML export. Every value read from
// the stored JSON goes through a check (colours, numbers) or the XML escape (texts, ids,
// image data, fonts): a stored overlay cannot inject markup into the exported page.
import { connectorRoute, contrastColor, dashPattern, fontStack, overlayShapePath, safeHex, safeNumber, shapeBox, shapeTextLines, type Box } from "./geometry";
import type { OverlayConnector, OverlayShape, SlideOverlay } from "./model";
import { SURFACE_H, SURFACE_W } from "./model";

export function escapeXml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!);
}

const num = (v: unknown, fallback = 0) => String(Math.round(safeNumber(v, fallback) * 1000) / 1000);

/** A shape read defensively: numbers finite, colours six hex digits. */
function cleanShape(s: OverlayShape): OverlayShape {
  return {
    ...s,
    x: safeNumber(s.x),
    y: safeNumber(s.y),
    width: safeNumber(s.width),
    height: safeNumber(s.height),
    fillColor: safeHex(s.fillColor, "FFFFFF"),
    strokeColor: safeHex(s.strokeColor, "000000"),
    strokeWidth: safeNumber(s.strokeWidth),
    rotation: safeNumber(s.rotation),
  };
}

function shapeBody(s: OverlayShape, box: Box): string {
  const id = escapeXml(String(s.id));
  if (s.type === "image") {
    if (typeof s.imageData === "string" && s.imageData.startsWith("data:image/"))
      return `<image href="${escapeXml(s.imageData)}" x="${num(box.x)}" y="${num(box.y)}" width="${num(box.w)}" height="${num(box.h)}" preserveAspectRatio="xMidYMid meet"/>`;
    return `<rect x="${num(box.x)}" y="${num(box.y)}" width="${num(box.w)}" height="${num(box.h)}" fill="#F3F4F6" stroke="#94A3B8" stroke-width="0.3" stroke-dasharray="0.6 0.6"/>`;
  }
  const textBox = s.type === "textBox";
  const fill = textBox ? "none" : `#${s.fillColor}`;
  const dash = textBox ? ' stroke-dasharray="0.5 0.5"' : "";
  return `<path data-id="${id}" d="${overlayShapePath(s.type, box)}" fill="${fill}" stroke="#${s.strokeColor}" stroke-width="${num(s.strokeWidth)}"${dash}/>`;
}

function shapeText(s: OverlayShape, box: Box): string {
  if (!s.text) return "";
  const { lines, fontSize } = shapeTextLines(String(s.text), box);
  const color = s.textColor ? safeHex(s.textColor, contrastColor(s.fillColor)) : contrastColor(s.fillColor);
  const cx = box.x + box.w / 2;
  const shift = ((lines.length - 1) / 2) * 1.2;
  const spans = lines.map((line, i) => `<tspan x="${num(cx)}" dy="${i === 0 ? `${(-shift).toFixed(3)}em` : "1.2em"}">${escapeXml(line)}</tspan>`).join("");
  return `<text x="${num(cx)}" y="${num(box.y + box.h / 2)}" font-size="${fontSize.toFixed(2)}" font-family="${escapeXml(fontStack(s.fontFamily))}" fill="#${color}" text-anchor="middle" dominant-baseline="middle">${spans}</text>`;
}

/** One shape (or master decoration) as SVG text, checked and escaped. */
export function shapeSvg(raw: OverlayShape): string {
  const s = cleanShape(raw);
  const box = shapeBox(s);
  const id = escapeXml(String(s.id));
  let out = shapeBody(s, box) + shapeText(s, box);
  const dash = dashPattern(s.strokeStyle, s.strokeWidth);
  if (s.shadow || dash) {
    const filter = s.shadow ? ` filter="url(#sh-${id})"` : "";
    const dashing = dash ? ` stroke-dasharray="${dash}"${s.strokeStyle === "dotted" ? ' stroke-linecap="round"' : ""}` : "";
    const defs = s.shadow ? `<defs><filter id="sh-${id}" x="-20%" y="-20%" width="140%" height="140%"><feDropShadow dx="0.5" dy="0.6" stdDeviation="0.6" flood-color="#000" flood-opacity="0.35"/></filter></defs>` : "";
    out = `${defs}<g${filter}${dashing}>${out}</g>`;
  }
  if (s.rotation) out = `<g transform="rotate(${num(s.rotation)} ${num(box.x + box.w / 2)} ${num(box.y + box.h / 2)})">${out}</g>`;
  return out;
}

/** One connector with its arrowheads and label as SVG text; empty when an end's shape is missing. */
export function connectorSvg(c: OverlayConnector, shapes: readonly OverlayShape[]): string {
  const route = connectorRoute(c, shapes.map(cleanShape));
  if (!route) return "";
  const id = escapeXml(String(c.id));
  const color = safeHex(c.strokeColor, "3B82F6");
  const width = safeNumber(c.strokeWidth, 0.15625);
  const heads = c.style === "doubleArrow" ? ["end", "start"] : c.style === "arrow" ? ["end"] : [];
  const marker = (which: string) =>
    `<marker id="mkr-${id}-${which}" viewBox="0 0 10 10" refX="${which === "end" ? 9 : 1}" refY="5" markerWidth="6" markerHeight="6" orient="auto-start-reverse"><path d="M0 0 L10 5 L0 10 Z" fill="#${color}"/></marker>`;
  const defs = heads.length ? `<defs>${heads.map(marker).join("")}</defs>` : "";
  const dash = dashPattern(c.strokeStyle, width);
  const points = route.points.map((p) => `${num(p.x)},${num(p.y)}`).join(" ");
  const ends = `${heads.includes("end") ? ` marker-end="url(#mkr-${id}-end)"` : ""}${heads.includes("start") ? ` marker-start="url(#mkr-${id}-start)"` : ""}`;
  const line = `<polyline points="${points}" fill="none" stroke="#${color}" stroke-width="${num(width)}" stroke-linejoin="miter"${dash ? ` stroke-dasharray="${dash}"` : ""}${ends}/>`;
  const label = c.label ? `<text x="${num(route.labelAt.x)}" y="${num(route.labelAt.y)}" font-size="1.50" fill="#111827" text-anchor="middle" dominant-baseline="middle">${escapeXml(String(c.label))}</text>` : "";
  return defs + line + label;
}

/** The master's decorations, then the shapes, then the connectors, one per line. */
export function overlaySvgText(overlay: SlideOverlay, decorations: readonly OverlayShape[]): string {
  const parts = [
    ...decorations.map(shapeSvg),
    ...overlay.shapes.map(shapeSvg),
    ...overlay.connectors.map((c) => connectorSvg(c, overlay.shapes)).filter(Boolean),
  ];
  return [
    `<svg class="deckaro-overlay" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${SURFACE_W} ${SURFACE_H}" preserveAspectRatio="xMidYMid meet" pointer-events="none">`,
    ...parts,
    "</svg>",
  ].join("\n");
}
