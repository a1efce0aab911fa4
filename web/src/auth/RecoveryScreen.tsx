// Access restore with the recovery phrase: the phrase opens the data again and a new
// password replaces the forgotten one.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { LifeBuoy } from "lucide-react";
import { GateScreen } from "../app/gate/GateScreen";
import { Button, Panel, SubmitForm, TextArea } from "../ui/controls";
import { runCommand } from "../ui/runCommand";
import { restoreWithRecovery } from "./api";
import { RECOVERY_ERRORS, screenFailure } from "./errorText";
import { canRecover } from "./validation";
import { ConfirmPasswordField, NewPasswordField } from "./PasswordFields";

export function RecoveryScreen({ onDone, onCancel }: { onDone(): void; onCancel(): void }) {
  const { t } = useTranslation("auth");
  const [phrase, setPhrase] = useState("");
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [busy, setBusy] = useState(false);
  const ready = canRecover(phrase, password, confirm, busy);

  const submit = async () => {
    if (!ready) return;
    const outcome = await runCommand(() => restoreWithRecovery({ recoveryPhrase: phrase, newPassword: password }), {
      busy: setBusy,
      failureText: screenFailure(RECOVERY_ERRORS, "recovery.errors.generic", t),
    });
    setPassword("");
    setConfirm("");
    if (!outcome.ok) return;
    toast.success(t("recovery.successToast", { name: outcome.value.display_name }));
    setPhrase("");
    onDone();
  };

  return (
    <GateScreen testId="recovery">
      <Panel>
        <SubmitForm onSubmit={submit}>
          <h1 className="flex items-center gap-2 text-xl font-semibold">
            <LifeBuoy className="h-5 w-5" />
            {t("recovery.title")}
          </h1>
          <TextArea
            label={t("recovery.fields.phrase")}
            hint={t("recovery.fields.phraseHint")}
            rows={4}
            autoComplete="off"
            spellCheck={false}
            value={phrase}
            onChange={(e) => setPhrase(e.target.value)}
          />
          <NewPasswordField value={password} onChange={(e) => setPassword(e.target.value)} />
          <ConfirmPasswordField value={confirm} onChange={(e) => setConfirm(e.target.value)} />
          <div className="flex gap-2">
            <Button type="submit" disabled={!ready}>
              {t("recovery.submit")}
            </Button>
            <Button variant="ghost" onClick={onCancel}>
              {t("recovery.cancel")}
            </Button>
          </div>
        </SubmitForm>
      </Panel>
    </GateScreen>
  );
}
