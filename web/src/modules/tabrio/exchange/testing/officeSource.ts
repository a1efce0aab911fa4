// A workbook with something of everything the formats carry, written as a flat OpenDocument
// file that the office suite turns into each format the import reads: two sheets, a bold
// coloured header with a border and a centred cell, currency, percent and date cells, formulas
// within and across sheets with two-argument functions, a hidden row, widths, a merge, a
// comment, the text code "0042", the text "=danger", a bar chart, a conditional format and a
// validation list.
const NS = [
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"',
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"',
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"',
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"',
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"',
  'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"',
  'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"',
  'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"',
  'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"',
  'xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0"',
  'xmlns:xlink="http://www.w3.org/1999/xlink"',
  'xmlns:dc="http://purl.org/dc/elements/1.1/"',
  'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"',
].join(" ");

const str = (text: string, style = "") => `<table:table-cell${style ? ` table:style-name="${style}"` : ""} office:value-type="string"><text:p>${text}</text:p></table:table-cell>`;
const money = (v: number, formula = "") => `<table:table-cell table:style-name="ceMoney"${formula ? ` table:formula="${formula}"` : ""} office:value-type="currency" office:currency="EUR" office:value="${v}"><text:p>${v}</text:p></table:table-cell>`;
const pct = (v: number, formula = "") => `<table:table-cell table:style-name="cePct"${formula ? ` table:formula="${formula}"` : ""} office:value-type="percentage" office:value="${v}"><text:p>${v}</text:p></table:table-cell>`;
const date = (iso: string) => `<table:table-cell table:style-name="ceDate" office:value-type="date" office:date-value="${iso}"><text:p>${iso}</text:p></table:table-cell>`;

const CHART = `<draw:frame svg:width="8cm" svg:height="6cm" svg:x="0cm" svg:y="0cm" table:end-cell-address="Budget.H20"><draw:object><office:document office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.chart"><office:body><office:chart><chart:chart chart:class="chart:bar" svg:width="8cm" svg:height="6cm"><chart:title><text:p>Montants</text:p></chart:title><chart:plot-area table:cell-range-address="Budget.A1:Budget.B3" chart:data-source-has-labels="both"><chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="Budget.A2:Budget.A3"/></chart:axis><chart:axis chart:dimension="y" chart:name="primary-y"/><chart:series chart:values-cell-range-address="Budget.B2:Budget.B3" chart:label-cell-address="Budget.B1" chart:class="chart:bar"/></chart:plot-area></chart:chart></office:chart></office:body></office:document></draw:object></draw:frame>`;

export const SOURCE_FODS = `<?xml version="1.0" encoding="UTF-8"?>
<office:document ${NS} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:styles>
<style:style style:name="Default" style:family="table-cell"/>
<style:style style:name="Alerte" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:background-color="#ffc7ce"/><style:text-properties fo:color="#9c0006"/></style:style>
</office:styles>
<office:automatic-styles>
<number:currency-style style:name="NMoney"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol number:language="fr" number:country="FR">€</number:currency-symbol></number:currency-style>
<number:percentage-style style:name="NPct"><number:number number:decimal-places="1" number:min-decimal-places="1" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
<number:date-style style:name="NDate"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/></number:date-style>
<style:style style:name="coWide" style:family="table-column"><style:table-column-properties style:column-width="2in"/></style:style>
<style:style style:name="coStd" style:family="table-column"><style:table-column-properties style:column-width="1.0417in"/></style:style>
<style:style style:name="roHidden" style:family="table-row"><style:table-row-properties style:row-height="0.178in"/></style:style>
<style:style style:name="ceHead" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:background-color="#ffff00" fo:border-bottom="0.74pt solid #000000"/><style:paragraph-properties fo:text-align="center"/><style:text-properties fo:font-weight="bold" fo:color="#c00000"/></style:style>
<style:style style:name="ceMoney" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="NMoney"/>
<style:style style:name="cePct" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="NPct"/>
<style:style style:name="ceDate" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="NDate"/>
<style:style style:name="ceCentre" style:family="table-cell" style:parent-style-name="Default"><style:paragraph-properties fo:text-align="center"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:content-validations><table:content-validation table:name="val1" table:condition="of:cell-content-is-in-list(&quot;Oui&quot;;&quot;Non&quot;)" table:allow-empty-cell="true" table:base-cell-address="Budget.F2" table:display-list="unsorted"><table:error-message table:display="true" table:message-type="stop"/></table:content-validation></table:content-validations>
<table:table table:name="Budget">
<table:table-column table:style-name="coWide"/><table:table-column table:style-name="coStd" table:number-columns-repeated="5"/>
<table:table-row>${["Poste", "Montant", "Part", "Date", "Code", "Choix"].map((h) => str(h, "ceHead")).join("")}</table:table-row>
<table:table-row>${str("Loyer")}${money(850.5)}${pct(0.125)}${date("2026-03-15")}${str("0042")}<table:table-cell table:content-validation-name="val1" office:value-type="string"><text:p>Oui</text:p></table:table-cell></table:table-row>
<table:table-row table:style-name="roHidden" table:visibility="collapse">${str("Eau")}${money(12.25)}${pct(0.014, "of:=ROUND([.B3]/[.B4];3)")}${date("2026-04-01")}${str("=danger")}</table:table-row>
<table:table-row><table:table-cell office:value-type="string"><office:annotation><text:p>Somme des postes</text:p></office:annotation><text:p>Total</text:p></table:table-cell>${money(862.75, "of:=SUM([.B2:.B3])")}${str("milieu", "ceCentre")}</table:table-row>
<table:table-row><table:table-cell office:value-type="string" table:number-columns-spanned="3" table:number-rows-spanned="1"><text:p>Fin du budget</text:p></table:table-cell><table:covered-table-cell table:number-columns-repeated="2"/></table:table-row>
<table:table-row><table:table-cell>${CHART}</table:table-cell></table:table-row>
<calcext:conditional-formats><calcext:conditional-format calcext:target-range-address="Budget.B2:Budget.B4"><calcext:condition calcext:apply-style-name="Alerte" calcext:value="&gt;800" calcext:base-cell-address="Budget.B2"/></calcext:conditional-format></calcext:conditional-formats>
</table:table>
<table:table table:name="Calcul">
<table:table-row>${money(1725.5, "of:=[$Budget.B4]*2")}<table:table-cell table:formula="of:=ROUND([$Budget.B2];0)" office:value-type="float" office:value="851"><text:p>851</text:p></table:table-cell><table:table-cell table:formula="of:=IF([.A1]&gt;1000;&quot;haut&quot;;&quot;bas&quot;)" office:value-type="string" office:string-value="haut"><text:p>haut</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
`;
