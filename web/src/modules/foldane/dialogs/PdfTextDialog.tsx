// The text the back end extracts from a PDF file, to read or copy.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button } from "../../../ui/controls";
import { extractPdfText, foldaneErrorText, type FsEntry } from "../api";
import { Modal } from "../../../ui/Modal";

type Extraction = { readonly state: "running" } | { readonly state: "failed"; readonly error: string } | { readonly state: "done"; readonly text: string };

export function PdfTextDialog({ item, onClose }: { item: FsEntry; onClose(): void }) {
  const { t } = useTranslation("foldane");
  const [extraction, setExtraction] = useState<Extraction>({ state: "running" });
  useEffect(() => {
    let fresh = true;
    extractPdfText(item.canonical_path).then(
      (text) => fresh && setExtraction({ state: "done", text }),
      (error: unknown) => fresh && setExtraction({ state: "failed", error: foldaneErrorText(error) }),
    );
    return () => {
      fresh = false;
    };
  }, [item.canonical_path]);
  const text = extraction.state === "done" ? extraction.text : "";
  const copy = () =>
    navigator.clipboard.writeText(text).then(
      () => toast.success(t("pdfText.copied")),
      () => toast.error(t("pdfText.copyFailed")),
    );
  return (
    <Modal title={`${t("pdfText.title")} · ${item.name}`} onDismiss={onClose} wide>
      <div data-testid="pdf-text">
        {extraction.state === "running" && (
          <p className="flex items-center gap-2 text-sm text-muted">
            <span aria-hidden className="h-3 w-3 animate-spin rounded-full border-2 border-line border-t-accent" />
            {t("pdfText.extracting")}
          </p>
        )}
        {extraction.state === "failed" && (
          <p role="alert" className="text-sm text-danger">
            {extraction.error}
          </p>
        )}
        {extraction.state === "done" &&
          (text === "" ? (
            <p className="text-sm text-muted">{t("pdfText.empty")}</p>
          ) : (
            <pre className="max-h-[60vh] overflow-auto rounded-md border border-line bg-page p-3 font-mono text-xs whitespace-pre-wrap">{text}</pre>
          ))}
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="secondary" disabled={text === ""} onClick={() => void copy()}>
          {t("pdfText.copy")}
        </Button>
        <Button onClick={onClose}>{t("pdfText.close")}</Button>
      </div>
    </Modal>
  );
}
