// The XMP metadata of a written file, made from its Info dictionary so that a reader that
// prefers XMP shows the same title, author, subject, keywords and producer as one that reads
// Info. The source's own packet is never kept: it would still hold the values the user changed
// or cleared, and a conformance claim that the edited file no longer meets.
import type { PDFDocument } from "pdf-lib";
import type { PdfLib } from "./libraries";

// eslint-disable-next-line no-control-regex
const escape = (text: string) => text.replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g, "").replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const alt = (tag: string, value: string) => `<${tag}><rdf:Alt><rdf:li xml:lang="x-default">${escape(value)}</rdf:li></rdf:Alt></${tag}>`;
const simple = (tag: string, value: string) => `<${tag}>${escape(value)}</${tag}>`;
const isoDate = (date: Date) => date.toISOString().replace(/\.\d{3}Z$/, "Z");

export function xmpPacket(info: {
  title?: string;
  author?: string;
  subject?: string;
  keywords?: string;
  creator?: string;
  producer?: string;
  created?: Date;
  modified?: Date;
}): string {
  const dc = [
    info.title !== undefined ? alt("dc:title", info.title) : "",
    info.author !== undefined ? `<dc:creator><rdf:Seq><rdf:li>${escape(info.author)}</rdf:li></rdf:Seq></dc:creator>` : "",
    info.subject !== undefined ? alt("dc:description", info.subject) : "",
  ].join("");
  const pdf = [info.keywords !== undefined ? simple("pdf:Keywords", info.keywords) : "", info.producer !== undefined ? simple("pdf:Producer", info.producer) : ""].join("");
  const xmp = [
    info.creator !== undefined ? simple("xmp:CreatorTool", info.creator) : "",
    info.created ? simple("xmp:CreateDate", isoDate(info.created)) : "",
    info.modified ? simple("xmp:ModifyDate", isoDate(info.modified)) + simple("xmp:MetadataDate", isoDate(info.modified)) : "",
  ].join("");
  return (
    '<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>\n' +
    '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">' +
    `<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:pdf="http://ns.adobe.com/pdf/1.3/" xmlns:xmp="http://ns.adobe.com/xap/1.0/">${dc}${pdf}${xmp}</rdf:Description>` +
    '</rdf:RDF></x:xmpmeta>\n<?xpacket end="w"?>'
  );
}

/** Replaces the file's XMP metadata by a packet that says what its Info dictionary says. */
export function writeXmp(lib: PdfLib, doc: PDFDocument): void {
  // A malformed date in a source's Info makes pdf-lib's reader throw: such a date is left out.
  const date = (read: () => Date | undefined) => {
    try {
      const value = read();
      return value && !Number.isNaN(value.getTime()) ? value : undefined;
    } catch {
      return undefined;
    }
  };
  const packet = xmpPacket({
    title: doc.getTitle(),
    author: doc.getAuthor(),
    subject: doc.getSubject(),
    keywords: doc.getKeywords(),
    creator: doc.getCreator(),
    producer: doc.getProducer(),
    created: date(() => doc.getCreationDate()),
    modified: date(() => doc.getModificationDate()),
  });
  const stream = doc.context.stream(new TextEncoder().encode(packet), { Type: "Metadata", Subtype: "XML" });
  doc.catalog.set(lib.PDFName.of("Metadata"), doc.context.register(stream));
}
