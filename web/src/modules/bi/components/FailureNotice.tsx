// A failed query or description, said in a sentence and then in the engine's own words.
import { useTranslation } from "react-i18next";
import { explainFailure } from "../model/failures";

export function FailureNotice({ error, compact = false }: { error: unknown; compact?: boolean }) {
  const { t } = useTranslation("bi");
  const { key, detail } = explainFailure(error);
  return (
    <div role="alert" data-testid="bi-failure" className={`rounded-md border border-danger/60 bg-page text-sm ${compact ? "p-2" : "p-3"}`}>
      <p className="font-medium text-danger">{t(key)}</p>
      {detail && <p className="mt-1 font-mono text-xs break-words whitespace-pre-wrap">{detail}</p>}
    </div>
  );
}
