// What the user reads of the PDF assistant's traces and proposals.
import type { TFunction } from "i18next";
import type { ToolTrace } from "../../mindra";
import type { PdfProposal } from "./proposals";

type Sent = { kind: "structure"; pages: number } | { kind: "text"; from: number; to: number; chars: number } | { kind: "search"; query: string; matches: number };

/** A page list as shown: its first 12 numbers, then "…". */
export const pageList = (pages: readonly number[]) => pages.slice(0, 12).join(", ") + (pages.length > 12 ? "…" : "");

export function pdfTraceLabel(trace: ToolTrace<PdfProposal>, t: TFunction): string | null {
  const sent = trace.sent as Sent | undefined;
  if (!sent || trace.isError) return null;
  switch (sent.kind) {
    case "structure":
      return t("assistant.trace.structure", { count: sent.pages });
    case "text":
      return sent.from === sent.to ? t("assistant.trace.page", { page: sent.from, count: sent.chars }) : t("assistant.trace.pages", { from: sent.from, to: sent.to, count: sent.chars });
    case "search":
      return t("assistant.trace.search", { query: sent.query, count: sent.matches });
  }
}

export function pdfProposalLabel(p: PdfProposal, t: TFunction): string {
  switch (p.kind) {
    case "highlight":
      return t("assistant.label.highlight", { query: p.query, count: p.rects.length, pages: pageList([...new Set(p.rects.map((r) => r.page))]) });
    case "note":
      return t("assistant.label.note", { page: p.page });
    case "rotate":
      return t(p.angle === 90 ? "assistant.label.rotateRight" : p.angle === -90 ? "assistant.label.rotateLeft" : "assistant.label.rotateHalf", { pages: pageList(p.pages) });
    case "delete":
      return t("assistant.label.delete", { count: p.pages.length, pages: pageList(p.pages) });
    case "move":
      return t("assistant.label.move", { pages: pageList(p.pages), before: p.before });
    case "properties":
      return t("assistant.label.properties");
  }
}

/** The lines shown under a label: a note's text, or each changed property and its new value. */
export function pdfProposalDetails(p: PdfProposal, t: TFunction): string[] {
  if (p.kind === "note") return [p.text];
  if (p.kind === "properties") return Object.entries(p.patch).map(([field, value]) => `${t(`assistant.fields.${field}`)} : ${value}`);
  return [];
}
