// Sign-in of the installation's account; a lost password leads to the recovery screen.
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { LogIn } from "lucide-react";
import { GateScreen } from "../app/gate/GateScreen";
import { Loader2 } from "lucide-react";
import { Button, Panel, SubmitForm, TextField } from "../ui/controls";
import { runCommand, shownText } from "../ui/runCommand";
import { login } from "./api";
import { loginErrorText } from "./errorText";
import { canLogin } from "./validation";
import { readLastEmail, rememberEmail } from "./lastEmail";
import { RecoveryScreen } from "./RecoveryScreen";

export function LoginScreen({ onDone }: { onDone(): void }) {
  const { t } = useTranslation("auth");
  const [email, setEmail] = useState(readLastEmail);
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [recovering, setRecovering] = useState(false);
  const passwordRef = useRef<HTMLInputElement>(null);

  if (recovering) return <RecoveryScreen onDone={onDone} onCancel={() => setRecovering(false)} />;

  const ready = canLogin(email, password, busy);
  const submit = async () => {
    if (!ready) return;
    const trimmed = email.trim();
    const outcome = await runCommand(() => login({ email: trimmed, password }), {
      busy: setBusy,
      failureText: (error) => shownText(loginErrorText(error), t),
    });
    setPassword("");
    passwordRef.current?.focus();
    if (!outcome.ok) return;
    toast.success(t("login.successToast", { name: outcome.value.display_name }));
    rememberEmail(trimmed);
    onDone();
  };

  return (
    <GateScreen testId="login">
      <Panel>
        <SubmitForm onSubmit={submit}>
          <h1 className="flex items-center gap-2 text-xl font-semibold">
            <LogIn className="h-5 w-5" />
            {t("login.title")}
          </h1>
          <TextField
            label={t("fields.email")}
            type="email"
            autoComplete="username"
            autoFocus={email === ""}
            value={email}
            onChange={(e) => setEmail(e.target.value)}
          />
          <TextField
            ref={passwordRef}
            label={t("fields.password")}
            type="password"
            autoComplete="current-password"
            autoFocus={email !== ""}
            value={password}
            onChange={(e) => setPassword(e.target.value)}
          />
          <Button type="submit" disabled={!ready} aria-busy={busy}>
            {busy && <Loader2 className="h-4 w-4 animate-spin" aria-hidden />}
            {t(busy ? "login.submitting" : "login.submit")}
          </Button>
          <div>
            <Button variant="ghost" onClick={() => setRecovering(true)}>
              {t("login.forgotPassword")}
            </Button>
          </div>
        </SubmitForm>
      </Panel>
    </GateScreen>
  );
}
