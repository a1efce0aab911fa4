// The profile page's account sections: the account's name and e-mail, the password
// change, the backups and the sign-out. Only one of the three requests runs at a time.
import { Suspense, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { ArrowLeft, LogOut } from "lucide-react";
import { setProfileView } from "../app/gate";
import { Button, CheckField, Panel, SubmitForm, TextField } from "../ui/controls";
import { BackupSection } from "../modules/backup/BackupSection";
import { ProfileSettingsSections } from "../app/settings/ProfileSettingsSections";
import { LanguageSwitch, ThemeCycleButton } from "../ui/PreferenceSwitches";
import { runCommand, shownText } from "../ui/runCommand";
import { changePassword, getProfile, logout, updateProfile, type UserProfile } from "./api";
import { PASSWORD_CHANGE_ERRORS, PROFILE_LOAD_ERRORS, PROFILE_UPDATE_ERRORS, screenErrorText, screenFailure } from "./errorText";
import { ConfirmPasswordField, NewPasswordField } from "./PasswordFields";
import { canChangePassword, canSaveProfile, emailProblem, NAME_MAX, nameProblem, newPasswordProblem, profileChanges } from "./validation";

type Running = "info" | "password" | "logout" | null;

function scrollWhenDrawn(id: string, framesLeft = 120): void {
  const element = document.getElementById(id);
  if (element) element.scrollIntoView();
  else if (framesLeft > 0) requestAnimationFrame(() => scrollWhenDrawn(id, framesLeft - 1));
}

export function ProfilePage() {
  const { t } = useTranslation("auth");
  const [profile, setProfile] = useState<UserProfile | null>(null);
  const [running, setRunning] = useState<Running>(null);
  // Read when a failure is shown: the texts of the current language, without making the
  // load depend on the language.
  const latestT = useRef(t);
  latestT.current = t;

  // Loaded once per visit: a change of language must not read the profile again.
  useEffect(() => {
    let live = true;
    // Not a user action: a page already left shows nothing, so the outcome is handled here.
    getProfile().then(
      (loaded) => {
        if (!live) return;
        setProfile(loaded);
        // Opened at a section (the palette's backup command): shown once it is drawn, which
        // waits for its texts.
        const section = window.location.hash.slice(1);
        if (section) scrollWhenDrawn(section);
      },
      (error: unknown) => {
        if (!live) return;
        toast.error(shownText(screenErrorText(error, PROFILE_LOAD_ERRORS, "errors.loadProfileGeneric"), latestT.current));
        setProfileView(false);
      },
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <div className="min-h-full bg-page font-ui text-ink" data-testid="profile-page">
      <div className="flex items-center justify-between p-3">
        <Button variant="ghost" onClick={() => setProfileView(false)}>
          <ArrowLeft className="h-4 w-4" />
          {t("profile.back")}
        </Button>
        <div className="flex gap-1">
          <LanguageSwitch />
          <ThemeCycleButton />
        </div>
      </div>
      <main className="mx-auto flex max-w-xl flex-col gap-6 px-4 pb-12">
        <h1 className="text-2xl font-semibold">{t("profile.title")}</h1>
        {profile && (
          <>
            <InformationSection profile={profile} onSaved={setProfile} running={running} setRunning={setRunning} />
            <PasswordSection running={running} setRunning={setRunning} />
            {/* Its texts load on first use: the account sections do not wait for them. */}
            <Suspense fallback={null}>
              <div id="backup">
                <BackupSection />
              </div>
              <ProfileSettingsSections />
            </Suspense>
            <LogoutSection running={running} setRunning={setRunning} />
          </>
        )}
      </main>
    </div>
  );
}

interface SectionProps {
  running: Running;
  setRunning(running: Running): void;
}

function InformationSection({ profile, onSaved, running, setRunning }: SectionProps & { profile: UserProfile; onSaved(p: UserProfile): void }) {
  const { t } = useTranslation("auth");
  const [name, setName] = useState(profile.display_name);
  const [email, setEmail] = useState(profile.email);
  const changes = profileChanges(profile, name, email);
  const ready = canSaveProfile(profile, name, email, running !== null);

  const save = async () => {
    if (!ready) return;
    const outcome = await runCommand(() => updateProfile(changes), {
      busy: (busy) => setRunning(busy ? "info" : null),
      failureText: screenFailure(PROFILE_UPDATE_ERRORS, "errors.updateGeneric", t),
    });
    if (!outcome.ok) return;
    onSaved(outcome.value);
    setName(outcome.value.display_name);
    setEmail(outcome.value.email);
    toast.success(t("profile.successInfoToast"));
  };

  const nameIssue = changes.displayName !== null ? nameProblem(name) : null;
  const emailIssue = changes.email !== null ? emailProblem(email) : null;
  return (
    <Panel className="flex flex-col gap-4">
      <h2 className="text-lg font-semibold">{t("profile.infoTitle")}</h2>
      <TextField label={t("fields.displayName")} maxLength={NAME_MAX} value={name} onChange={(e) => setName(e.target.value)} problem={nameIssue && t(nameIssue)} />
      <TextField label={t("fields.email")} type="email" value={email} onChange={(e) => setEmail(e.target.value)} problem={emailIssue && t(emailIssue)} />
      <div className="flex gap-2">
        <Button disabled={!ready} onClick={() => void save()}>
          {t("profile.save")}
        </Button>
        <Button
          variant="ghost"
          onClick={() => {
            setName(profile.display_name);
            setEmail(profile.email);
          }}
        >
          {t("profile.cancel")}
        </Button>
      </div>
    </Panel>
  );
}

function PasswordSection({ running, setRunning }: SectionProps) {
  const { t } = useTranslation("auth");
  const [open, setOpen] = useState(false);
  const [oldPassword, setOldPassword] = useState("");
  const [newPassword, setNewPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [acknowledged, setAcknowledged] = useState(false);
  const [touched, setTouched] = useState({ old: false, next: false });
  const oldRef = useRef<HTMLInputElement>(null);
  const ready = canChangePassword({ oldPassword, newPassword, confirm, acknowledged }, running !== null);

  const submit = async () => {
    if (!ready) return;
    const outcome = await runCommand(() => changePassword({ oldPassword, newPassword }), {
      busy: (busy) => setRunning(busy ? "password" : null),
      failureText: screenFailure(PASSWORD_CHANGE_ERRORS, "errors.passwordChangeGeneric", t),
    });
    setOldPassword("");
    setNewPassword("");
    setConfirm("");
    setTouched({ old: false, next: false });
    oldRef.current?.focus();
    if (!outcome.ok) return;
    toast.success(t("profile.successPasswordToast"));
    setOpen(false);
  };

  const newIssue = touched.next ? newPasswordProblem(oldPassword, newPassword) : null;
  return (
    <Panel className="flex flex-col gap-4">
      <h2 className="text-lg font-semibold">{t("profile.passwordTitle")}</h2>
      {!open ? (
        <div>
          <Button variant="secondary" onClick={() => setOpen(true)}>
            {t("profile.openPasswordForm")}
          </Button>
        </div>
      ) : (
        <SubmitForm onSubmit={submit}>
          <TextField
            ref={oldRef}
            label={t("fields.oldPassword")}
            type="password"
            autoComplete="current-password"
            value={oldPassword}
            onChange={(e) => setOldPassword(e.target.value)}
            onBlur={() => setTouched((s) => ({ ...s, old: true }))}
            problem={touched.old && oldPassword === "" ? t("validation.oldPasswordRequired") : null}
          />
          <NewPasswordField
            value={newPassword}
            onChange={(e) => setNewPassword(e.target.value)}
            onBlur={() => setTouched((s) => ({ ...s, next: true }))}
            problem={newIssue && t(newIssue)}
          />
          <ConfirmPasswordField
            value={confirm}
            onChange={(e) => setConfirm(e.target.value)}
            problem={confirm !== "" && confirm !== newPassword ? t("validation.passwordMismatch") : null}
          />
          <CheckField checked={acknowledged} onChange={setAcknowledged}>
            {t("profile.ackPasswordChange")}
          </CheckField>
          <div className="flex gap-2">
            <Button type="submit" disabled={!ready}>
              {t("profile.submitPassword")}
            </Button>
            <Button variant="ghost" onClick={() => setOpen(false)}>
              {t("profile.cancel")}
            </Button>
          </div>
        </SubmitForm>
      )}
    </Panel>
  );
}

function LogoutSection({ running, setRunning }: SectionProps) {
  const { t } = useTranslation("auth");
  const signOut = async () => {
    const outcome = await runCommand(logout, {
      busy: (busy) => setRunning(busy ? "logout" : null),
      keepBusyOnSuccess: true,
      failureText: () => t("errors.logoutGeneric"),
    });
    // A new start: nothing of this session may stay in the pages' memory for the next one.
    if (outcome.ok) {
      setProfileView(false);
      window.location.reload();
    }
  };
  return (
    <Panel className="flex flex-col gap-3">
      <h2 className="text-lg font-semibold">{t("profile.logoutTitle")}</h2>
      <p className="text-sm text-muted">{t("profile.logoutHint")}</p>
      <div>
        <Button variant="danger" disabled={running !== null} onClick={() => void signOut()}>
          <LogOut className="h-4 w-4" />
          {t("profile.logout")}
        </Button>
      </div>
    </Panel>
  );
}
