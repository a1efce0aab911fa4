// The book as an EPUB 3 archive: one XHTML file per chapter, a contents page and a style
// sheet from the manuscript theme.
import JSZip from "jszip";
import { sectionTitle, type DocumentSection } from "./documentNodes";
import { escapeXml, nodesMarkup } from "./markup";
import type { ManuscriptTheme } from "./themes";

const two = (n: number) => String(n).padStart(2, "0");
export const chapterFile = (index: number) => `chapters/ch${two(index + 1)}.xhtml`;

function css(theme: ManuscriptTheme): string {
  const family = theme.family === "Times" ? "Times, serif" : "Helvetica, sans-serif";
  return `body { font-family: ${family}; font-size: ${theme.bodySize}pt; line-height: ${theme.lineHeight}; color: #${theme.text}; background-color: #${theme.background}; text-align: ${theme.bodyAlign}; padding: 1em; }
h1 { font-size: ${theme.titleSize}pt; color: #${theme.title}; text-align: ${theme.titleAlign}; font-weight: bold; }
h2 { font-size: 1.4em; }
h3 { font-size: 1.2em; }
p { text-indent: 1.5em; }
blockquote { font-style: italic; border-left: 3px solid #${theme.title}; margin-left: 0; padding-left: 1em; }
code, pre { font-family: monospace; }
nav ol { list-style-type: none; }
nav a { color: #${theme.title}; }
`;
}

const page = (title: string, body: string, stylePath: string) => `<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops" xml:lang="fr" lang="fr">
<head>
<meta charset="UTF-8"/>
<title>${escapeXml(title)}</title>
<link rel="stylesheet" type="text/css" href="${stylePath}"/>
</head>
<body>
${body}
</body>
</html>
`;

export async function renderBookToEpub(chapters: readonly DocumentSection[], theme: ManuscriptTheme, title: string, now = new Date()): Promise<Uint8Array> {
  const zip = new JSZip();
  zip.file("mimetype", "application/epub+zip", { compression: "STORE" });
  zip.file(
    "META-INF/container.xml",
    `<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles>
<rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>
</rootfiles>
</container>
`,
  );
  zip.file("OEBPS/styles/book.css", css(theme));
  const titles = chapters.map((chapter, i) => sectionTitle(chapter, i, "Chapitre {n}"));
  chapters.forEach((chapter, i) => {
    const id = `ch${two(i + 1)}`;
    const body = `<section epub:type="chapter" id="${id}">\n<h1>${escapeXml(titles[i])}</h1>\n${nodesMarkup(chapter.content, "xhtml")}\n</section>`;
    zip.file(`OEBPS/${chapterFile(i)}`, page(titles[i], body, "../styles/book.css"));
  });
  const links = titles.map((t, i) => `<li><a href="${chapterFile(i)}">${escapeXml(t)}</a></li>`).join("\n");
  zip.file("OEBPS/nav.xhtml", page("Sommaire", `<nav epub:type="toc" id="toc">\n<h1>Sommaire</h1>\n<ol>\n${links}\n</ol>\n</nav>`, "styles/book.css"));
  const manifest = chapters.map((_, i) => `<item id="ch${two(i + 1)}" href="${chapterFile(i)}" media-type="application/xhtml+xml"/>`).join("\n");
  const spine = chapters.map((_, i) => `<itemref idref="ch${two(i + 1)}"/>`).join("\n");
  zip.file(
    "OEBPS/content.opf",
    `<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="book-id" xml:lang="fr">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
<dc:identifier id="book-id">urn:varelix:${now.getTime()}</dc:identifier>
<dc:title>${escapeXml(title.trim() || "Sans titre")}</dc:title>
<dc:language>fr</dc:language>
<dc:creator>VARELIX Deckaro</dc:creator>
<meta property="dcterms:modified">${now.toISOString().replace(/\.\d{3}Z$/, "Z")}</meta>
</metadata>
<manifest>
<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>
<item id="css" href="styles/book.css" media-type="text/css"/>
${manifest}
</manifest>
<spine>
${spine}
</spine>
</package>
`,
  );
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE", mimeType: "application/epub+zip" });
}
