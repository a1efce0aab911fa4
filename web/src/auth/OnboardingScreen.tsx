// First launch: the user creates the installation's only account (or restores a backup),
// then sees the recovery phrase once.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { ShieldAlert } from "lucide-react";
import { GateScreen } from "../app/gate/GateScreen";
import { Loader2 } from "lucide-react";
import { Button, CheckField, Panel, SubmitForm, TextField } from "../ui/controls";
import { ThemeButtons } from "../ui/PreferenceSwitches";
import { runCommand } from "../ui/runCommand";
import { createAccount } from "./api";
import { CREATE_ERRORS, screenFailure } from "./errorText";
import { canCreateAccount, confirmProblem, emailProblem, NAME_MAX, nameProblem, passwordProblem } from "./validation";
import { RecoveryPhraseScreen } from "./RecoveryPhraseScreen";
import { RestorePanel } from "./RestorePanel";
import { ConfirmPasswordField, NewPasswordField } from "./PasswordFields";

type Problems = Partial<Record<"email" | "displayName" | "password" | "confirm", string | null>>;

export function OnboardingScreen({ onDone }: { onDone(): void }) {
  const { t } = useTranslation("auth");
  const [email, setEmail] = useState("");
  const [displayName, setDisplayName] = useState("");
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [acknowledged, setAcknowledged] = useState(false);
  const [busy, setBusy] = useState(false);
  const [problems, setProblems] = useState<Problems>({});
  const [phrase, setPhrase] = useState<string | null>(null);
  const [restoring, setRestoring] = useState(false);

  if (phrase !== null) {
    return (
      <RecoveryPhraseScreen
        phrase={phrase}
        onContinue={() => {
          setPhrase(null);
          onDone();
        }}
      />
    );
  }

  // Keys, not texts: a message already shown follows a change of language.
  const check = (field: keyof Problems, problem: string | null) => setProblems((p) => ({ ...p, [field]: problem }));
  const shown = (field: keyof Problems) => {
    const key = problems[field];
    return key ? t(key) : null;
  };
  // A message already shown follows the typing, so it never lingers and then vanishes under
  // the pointer on the next blur (which would move the submit button during a click).
  const recheck = (field: keyof Problems, problem: string | null) => {
    if (problems[field]) check(field, problem);
  };
  const ready = canCreateAccount({ email, displayName, password, confirm, acknowledged }, busy);

  const submit = async () => {
    if (!ready) return;
    const outcome = await runCommand(() => createAccount({ email: email.trim(), displayName: displayName.trim(), password }), {
      busy: setBusy,
      failureText: screenFailure(CREATE_ERRORS, "errors.createGeneric", t),
    });
    setPassword("");
    setConfirm("");
    if (!outcome.ok) return;
    toast.success(t("onboarding.successToast", { name: outcome.value.profile.display_name }));
    setPhrase(outcome.value.recovery_phrase);
  };

  return (
    <GateScreen testId="onboarding">
      <header className="flex flex-col gap-2">
        <h1 className="text-2xl font-semibold">{t("onboarding.welcomeTitle")}</h1>
        <p className="text-muted">{t("onboarding.welcomeText")}</p>
      </header>
      <ThemeButtons />
      <Panel className="flex flex-col gap-1 bg-warn-bg">
        <p className="flex items-center gap-2 font-semibold">
          <ShieldAlert className="h-4 w-4" />
          {t("warningDataLoss.primary")}
        </p>
        <p className="text-sm">{t("warningDataLoss.secondary")}</p>
        <p className="text-sm">{t("warningDataLoss.tertiary")}</p>
      </Panel>
      {restoring ? (
        <RestorePanel onRestored={onDone} onBack={() => setRestoring(false)} />
      ) : (
        <>
          <Panel>
            <SubmitForm onSubmit={submit}>
              <TextField
                label={t("fields.email")}
                type="email"
                autoComplete="email"
                value={email}
                onChange={(e) => {
                  setEmail(e.target.value);
                  recheck("email", emailProblem(e.target.value));
                }}
                onBlur={() => check("email", emailProblem(email))}
                problem={shown("email")}
              />
              <TextField
                label={t("fields.displayName")}
                autoComplete="name"
                maxLength={NAME_MAX}
                value={displayName}
                onChange={(e) => {
                  setDisplayName(e.target.value);
                  recheck("displayName", nameProblem(e.target.value));
                }}
                onBlur={() => check("displayName", nameProblem(displayName))}
                problem={shown("displayName")}
              />
              <NewPasswordField
                labelKey="fields.password"
                value={password}
                onChange={(e) => {
                  setPassword(e.target.value);
                  recheck("password", passwordProblem(e.target.value));
                  recheck("confirm", confirmProblem(e.target.value, confirm));
                }}
                onBlur={() => {
                  check("password", passwordProblem(password));
                  if (confirm !== "") check("confirm", confirmProblem(password, confirm));
                }}
                problem={shown("password")}
              />
              <ConfirmPasswordField
                value={confirm}
                onChange={(e) => {
                  setConfirm(e.target.value);
                  recheck("confirm", confirmProblem(password, e.target.value));
                }}
                onBlur={() => check("confirm", confirmProblem(password, confirm))}
                problem={shown("confirm")}
              />
              <CheckField checked={acknowledged} onChange={setAcknowledged}>
                {t("onboarding.ackWarning")}
              </CheckField>
              <Button type="submit" disabled={!ready} aria-busy={busy}>
                {busy && <Loader2 className="h-4 w-4 animate-spin" aria-hidden />}
                {t(busy ? "onboarding.submitting" : "onboarding.submit")}
              </Button>
            </SubmitForm>
          </Panel>
          <div>
            <Button variant="secondary" onClick={() => setRestoring(true)}>
              {t("restore.entryLink")}
            </Button>
          </div>
        </>
      )}
    </GateScreen>
  );
}
