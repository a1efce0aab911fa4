// The recovery phrase, shown once right after the account is created; the page keeps it
// only until the user continues.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Copy, KeyRound } from "lucide-react";
import { GateScreen } from "../app/gate/GateScreen";
import { Button, CheckField, Panel } from "../ui/controls";

export function RecoveryPhraseScreen({ phrase, onContinue }: { phrase: string; onContinue(): void }) {
  const { t } = useTranslation("auth");
  const [acknowledged, setAcknowledged] = useState(false);
  const words = phrase.split(/\s+/).filter((word) => word !== "");

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(phrase);
      toast.success(t("recoveryPhrase.copied"));
    } catch {
      toast.error(t("recoveryPhrase.copyFailed"));
    }
  };

  return (
    <GateScreen testId="recovery-phrase">
      <Panel className="flex flex-col gap-4">
        <h1 className="flex items-center gap-2 text-xl font-semibold">
          <KeyRound className="h-5 w-5" />
          {t("recoveryPhrase.title")}
        </h1>
        <p>{t("recoveryPhrase.explanation")}</p>
        <p className="font-semibold text-danger">{t("recoveryPhrase.singleDisplay")}</p>
        <ol className="grid grid-cols-3 gap-x-6 gap-y-1 font-mono text-sm" data-testid="recovery-words">
          {words.map((word, index) => (
            <li key={index}>
              <span className="text-muted">{index + 1}.</span> {word}
            </li>
          ))}
        </ol>
        <div>
          <Button variant="secondary" onClick={() => void copy()}>
            <Copy className="h-4 w-4" />
            {t("recoveryPhrase.copy")}
          </Button>
        </div>
        <CheckField checked={acknowledged} onChange={setAcknowledged}>
          {t("recoveryPhrase.ack")}
        </CheckField>
        <div>
          <Button disabled={!acknowledged} onClick={onContinue}>
            {t("recoveryPhrase.continue")}
          </Button>
        </div>
      </Panel>
    </GateScreen>
  );
}
