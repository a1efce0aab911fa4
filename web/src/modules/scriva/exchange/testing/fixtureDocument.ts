// A document written as a flat OpenDocument text, which the office suite converts into DOCX
// and ODT for the import tests: headings, bold and italic, a nested list, a quote, a table,
// an image, a link, a footnote and a page break.
export const PIXEL_PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

export const FIXTURE_FODT = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
<style:style style:name="P9" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
<text:list-style style:name="L1"><text:list-level-style-bullet text:level="1" text:bullet-char="•"/></text:list-style>
<text:list-style style:name="L2"><text:list-level-style-number text:level="1" style:num-format="1"/></text:list-style>
</office:automatic-styles>
<office:body><office:text>
<text:h text:outline-level="1">Rapport annuel</text:h>
<text:p>Un texte <text:span text:style-name="T1">gras</text:span> et <text:span text:style-name="T2">italique</text:span> avec une note<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>Source : enquête interne.</text:p></text:note-body></text:note> et un <text:a xlink:type="simple" xlink:href="https://example.org/">lien</text:a>.</text:p>
<text:h text:outline-level="2">Objectifs</text:h>
<text:list text:style-name="L1"><text:list-item><text:p>Premier point</text:p><text:list><text:list-item><text:p>Sous-point</text:p></text:list-item></text:list></text:list-item><text:list-item><text:p>Second point</text:p></text:list-item></text:list>
<text:list text:style-name="L2"><text:list-item><text:p>Étape une</text:p></text:list-item></text:list>
<table:table table:name="Chiffres"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>Mois</text:p></table:table-cell><table:table-cell><text:p>Ventes</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>Janvier</text:p></table:table-cell><table:table-cell><text:p>1200</text:p></table:table-cell></table:table-row>
</table:table>
<text:p><draw:frame draw:name="Pixel" svg:width="2cm" svg:height="2cm" text:anchor-type="as-char"><draw:image><office:binary-data>${PIXEL_PNG}</office:binary-data></draw:image></draw:frame></text:p>
<text:p text:style-name="P9">Après le saut de page.</text:p>
</office:text></office:body></office:document>`;
