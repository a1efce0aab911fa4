// The PDF page's assistant panel: requests run the tool loop over the open document, and
// accepted proposals become one change of the page's history, only if the document is
// still the one the proposals were made on.
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { AssistantPanel } from "../../mindra";
import { assistantRun } from "../../mindra";
import { applyPdfOps } from "./applyPdfOps";
import { executePdfTool } from "./executePdfTool";
import type { PdfPageOps, PdfToolContext } from "./pdfDocument";
import { PDF_TOOLS, pdfSystemPrompt } from "./pdfTools";
import { pdfProposalDetails, pdfProposalLabel, pdfTraceLabel } from "./proposalText";
import type { PdfProposal } from "./proposals";

/** What the assistant needs of the PDF page. */
export interface PdfAccess<D> {
  /** The open document as it is now. */
  readonly document: D;
  readonly ops: PdfPageOps<D>;
  /** The page's text and search over the document as it is now. */
  pageText(index: number): Promise<string>;
  searchPage: PdfToolContext["searchPage"];
  /** Makes `next` one change of the page's history. */
  commit(next: D): void;
}

/** Applies accepted proposals when the document has not moved since; answers the refusal otherwise. */
export function acceptPdfProposals<D>(access: PdfAccess<D>, proposals: readonly PdfProposal[], base: D, changed: string): string | null {
  if (access.document !== base) return changed;
  access.commit(applyPdfOps(access.document, proposals, access.ops));
  return null;
}

/** `document` tells outside clients which document is open: a new key is another document. */
export function PdfAssistant<D>({ access, document, shown = true }: { access: PdfAccess<D>; document: { key: string; title: string }; shown?: boolean }) {
  const { t, i18n } = useTranslation("pdf");
  const latest = useRef(access);
  latest.current = access;
  const context: PdfToolContext = {
    document: () => latest.current.ops.view(latest.current.document),
    pageText: (index) => latest.current.pageText(index),
    searchPage: (index, query) => latest.current.searchPage(index, query),
  };

  return (
    <AssistantPanel<PdfProposal, D>
      intro={[t("assistant.intro"), t("assistant.introPrivacy")]}
      placeholder={t("assistant.placeholder")}
      run={assistantRun<PdfProposal, D>({
        tools: PDF_TOOLS,
        taskType: "pdf_assistant",
        document: () => latest.current.document,
        system: () => pdfSystemPrompt(i18n.language),
        execute: (name, input) => executePdfTool(context, name, input),
      })}
      external={{
        prefix: "pdf",
        tools: PDF_TOOLS,
        document,
        begin: () => latest.current.document,
        execute: (name, input) => executePdfTool(context, name, input),
      }}
      shown={shown}
      traceLabel={(trace) => pdfTraceLabel(trace, t)}
      renderProposal={(proposals) => (
        <ul className="space-y-1" data-testid="pdf-proposals">
          {proposals.map((p, i) => (
            <li key={i}>
              <p>{pdfProposalLabel(p, t)}</p>
              {pdfProposalDetails(p, t).map((line) => (
                <p key={line} className="whitespace-pre-wrap bg-accent/15">{line}</p>
              ))}
            </li>
          ))}
        </ul>
      )}
      onAccept={(proposals, base) => acceptPdfProposals(latest.current, proposals, base, t("assistant.changed"))}
    />
  );
}
