// The document view's slides as one standalone French page, printable one slide per page.
import { runsText, type DocumentSection } from "./documentNodes";
import { escapeHtml, nodesMarkup, runsMarkup } from "./markup";
import { decorationsInForce, slideOverlay, type DocumentOverlay } from "../overlays/model";
import { overlaySvgText } from "../overlays/overlaySvg";
import type { DocumentSlideTheme } from "./themes";

const PLACEMENT: Record<DocumentSlideTheme["titlePosition"], string> = {
  topLeft: "justify-content:flex-start;align-items:flex-start;text-align:left;",
  center: "justify-content:center;align-items:center;text-align:center;",
  bottomLeft: "justify-content:flex-end;align-items:flex-start;text-align:left;",
};

const fontStack = (font: string) => `"${font.replace(/["\\<>]/g, "")}", system-ui, sans-serif`;

function styles(theme: DocumentSlideTheme): string {
  return `:root{--bg:#${theme.background};--text:#${theme.text};--muted:#${theme.muted};--accent:#${theme.accent};--title-size:${theme.titleSize}pt;--body-size:${theme.bodySize}pt;--title-font:${fontStack(theme.titleFont)};--body-font:${fontStack(theme.bodyFont)};}
*{box-sizing:border-box}
body{margin:0;background:#e5e7eb;font-family:var(--body-font);color:var(--text)}
section.slide{position:relative;width:min(100vw,1280px);aspect-ratio:16/9;margin:24px auto;padding:5% 7%;background:var(--bg);display:flex;flex-direction:column;gap:0.6em;overflow:hidden;${PLACEMENT[theme.titlePosition]}font-size:var(--body-size);line-height:1.4;break-after:page;page-break-after:always}
section.slide>h1.slide-title{margin:0;color:var(--accent);font-family:var(--title-font);font-size:var(--title-size);font-weight:700}
section.slide>.slide-body{position:relative;z-index:1}
section.slide>svg.deckaro-overlay{position:absolute;inset:0;width:100%;height:100%;pointer-events:none}
blockquote{border-left:3px solid var(--accent);margin:0;padding-left:0.8em;color:var(--muted)}
pre{background:rgba(0,0,0,0.06);padding:0.6em;border-radius:4px;overflow:auto}
table{border-collapse:collapse}th,td{border:1px solid var(--muted);padding:0.2em 0.5em}
img{max-width:100%;max-height:60vh}
@media print{body{background:none}section.slide{margin:0;width:100%}}
@page{size:landscape;margin:0}`;
}

/** `overlays` gives the shapes drawn over each slide and the master under all of them. */
export function slidesToHtml(sections: readonly DocumentSection[], theme: DocumentSlideTheme, title: string, overlays: DocumentOverlay): string {
  const master = decorationsInForce(overlays);
  const body = sections
    .map((section, i) => {
      const heading = runsText(section.title).trim() !== "" ? runsMarkup(section.title, "html") : `Slide ${i + 1}`;
      const svg = overlaySvgText(slideOverlay(overlays, i), master);
      return `<section class="slide" id="slide-${i + 1}">\n<h1 class="slide-title">${heading}</h1>\n<div class="slide-body">\n${nodesMarkup(section.content, "html")}\n</div>${svg}\n</section>`;
    })
    .join("\n");
  return `<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>
${styles(theme)}
</style>
</head>
<body>
${body}
</body>
</html>
`;
}
