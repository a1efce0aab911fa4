// A document written as a flat OpenDocument text, which the office suite converts into DOCX
// and ODT for the exchange tests: headings, bold, italic, underline and strike, a link, a
// nested list, a quote, a 3×3 table with a header row and a merged cell, a footnote, a page
// break, an image, and a page style whose header and footer show the page number.
export const PIXEL_PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

const NS = `xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"`;

export const FIXTURE_FODT = `<?xml version="1.0" encoding="UTF-8"?>
<office:document ${NS} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:styles>
<style:style style:name="Standard" style:family="paragraph" style:class="text"/>
<style:style style:name="Header" style:family="paragraph" style:parent-style-name="Standard"/>
<style:style style:name="Footer" style:family="paragraph" style:parent-style-name="Standard"/>
<style:style style:name="Table_20_Heading" style:display-name="Table Heading" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties fo:font-weight="bold"/></style:style>
</office:styles>
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
<style:style style:name="T3" style:family="text"><style:text-properties style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"/></style:style>
<style:style style:name="T4" style:family="text"><style:text-properties style:text-line-through-style="solid" style:text-line-through-type="single"/></style:style>
<style:style style:name="P9" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:break-before="page"/></style:style>
<text:list-style style:name="L1"><text:list-level-style-bullet text:level="1" text:bullet-char="•"/><text:list-level-style-bullet text:level="2" text:bullet-char="◦"/></text:list-style>
<text:list-style style:name="L2"><text:list-level-style-number text:level="1" style:num-format="1"/></text:list-style>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/><style:header-style/><style:footer-style/></style:page-layout>
</office:automatic-styles>
<office:master-styles>
<style:master-page style:name="Standard" style:page-layout-name="pm1">
<style:header><text:p text:style-name="Header">Rapport annuel 2026</text:p></style:header>
<style:footer><text:p text:style-name="Footer">Confidentiel — <text:page-number text:select-page="current">1</text:page-number></text:p></style:footer>
</style:master-page>
</office:master-styles>
<office:body><office:text>
<text:h text:outline-level="1">Rapport annuel</text:h>
<text:p>Un texte <text:span text:style-name="T1">gras</text:span>, <text:span text:style-name="T2">italique</text:span>, <text:span text:style-name="T3">souligné</text:span> et <text:span text:style-name="T4">barré</text:span> avec une note<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>Source : enquête interne.</text:p></text:note-body></text:note> et un <text:a xlink:type="simple" xlink:href="https://example.org/">lien</text:a>.</text:p>
<text:h text:outline-level="2">Objectifs</text:h>
<text:list text:style-name="L1"><text:list-item><text:p>Premier point</text:p><text:list><text:list-item><text:p>Sous-point</text:p></text:list-item></text:list></text:list-item><text:list-item><text:p>Second point</text:p></text:list-item></text:list>
<text:list text:style-name="L2"><text:list-item><text:p>Étape une</text:p></text:list-item></text:list>
<table:table table:name="Chiffres"><table:table-column table:number-columns-repeated="3"/>
<table:table-header-rows><table:table-row><table:table-cell office:value-type="string"><text:p text:style-name="Table_20_Heading">Mois</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p text:style-name="Table_20_Heading">Ventes</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p text:style-name="Table_20_Heading">Marge</text:p></table:table-cell></table:table-row></table:table-header-rows>
<table:table-row><table:table-cell office:value-type="string"><text:p>Janvier</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>1200</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>15 %</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Février</text:p></table:table-cell><table:table-cell table:number-columns-spanned="2" office:value-type="string"><text:p>Non publié</text:p></table:table-cell><table:covered-table-cell/></table:table-row>
</table:table>
<text:p><draw:frame draw:name="Pixel" svg:width="2cm" svg:height="2cm" text:anchor-type="as-char"><draw:image><office:binary-data>${PIXEL_PNG}</office:binary-data></draw:image></draw:frame></text:p>
<text:p text:style-name="P9">Après le saut de page.</text:p>
</office:text></office:body></office:document>`;
