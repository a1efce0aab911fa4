// The coherence tab: runs contradiction detection on demand and shows each pair found.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { AlertTriangle, CheckCircle2, Loader2 } from "lucide-react";
import { errorMessage } from "../../../ipc/errors";
import { Button } from "../../../ui/controls";
import { detectContradictions, type Contradiction } from "./api";
import { contradictionTextKey } from "./forms";

type Status = { readonly state: "idle" | "loading" } | { readonly state: "done"; readonly found: Contradiction[] } | { readonly state: "error"; readonly text: string };

export function CoherenceTab({ documentId }: { documentId: string }) {
  const { t } = useTranslation("scriva");
  const [status, setStatus] = useState<Status>({ state: "idle" });

  const check = async () => {
    setStatus({ state: "loading" });
    try {
      const found = await detectContradictions(documentId);
      setStatus({ state: "done", found });
      toast.success(t("bible.contradictions.detectionDone", { count: found.length }));
    } catch (error) {
      setStatus({ state: "error", text: errorMessage(error) });
    }
  };

  return (
    <div className="flex flex-col gap-2" data-testid="bible-coherence">
      <p className="text-xs text-muted">{t("bible.contradictions.hint")}</p>
      <Button onClick={() => void check()} disabled={status.state === "loading"}>
        {status.state === "loading" ? (
          <>
            <Loader2 className="h-4 w-4 animate-spin" /> {t("bible.contradictions.checking")}
          </>
        ) : (
          t("bible.contradictions.checkButton")
        )}
      </Button>
      {status.state === "idle" && <p className="text-sm">{t("bible.contradictions.idle")}</p>}
      {status.state === "error" && <p className="text-sm text-danger">{status.text}</p>}
      {status.state === "done" && status.found.length === 0 && (
        <div className="flex flex-col items-center gap-1 p-3 text-center text-sm">
          <CheckCircle2 className="h-6 w-6 text-accent" />
          <p className="font-medium">{t("bible.contradictions.emptyTitle")}</p>
          <p className="text-muted">{t("bible.contradictions.emptyHint")}</p>
        </div>
      )}
      {status.state === "done" &&
        status.found.map((found) => {
          const title = t(`bible.contradictions.kind.${found.kind}`);
          return (
            <article key={`${found.fact_a.id}-${found.fact_b.id}-${found.kind}`} className="flex flex-col gap-1 rounded border border-danger p-2 text-sm text-danger" data-testid="contradiction">
              <h3 className="flex items-center gap-1 font-semibold">
                <AlertTriangle className="h-4 w-4" /> {title}
              </h3>
              <p>{t(contradictionTextKey(found.message_key), { defaultValue: title })}</p>
              <div className="grid grid-cols-2 gap-2">
                {[
                  [found.narrative_label_a, found.fact_a.id],
                  [found.narrative_label_b, found.fact_b.id],
                ].map(([label, factId]) => (
                  <span key={factId} title={`fact_id=${factId}`} className="rounded border border-danger px-1">
                    {label ?? t("bible.contradictions.noNarrativeTime")}
                  </span>
                ))}
              </div>
            </article>
          );
        })}
    </div>
  );
}
