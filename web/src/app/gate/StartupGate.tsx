// Shows the screen the start-up gate decided on, and runs the gate when the page starts.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { stopMcp } from "../api";
import { useGate } from "../gate";
import { StorageMissingScreen } from "./StorageMissingScreen";
import { OnboardingScreen } from "../../auth/OnboardingScreen";
import { LoginScreen } from "../../auth/LoginScreen";
import { ProfilePage } from "../../auth/ProfilePage";
import { Frame } from "../frame/Frame";

export function StartupGate() {
  const { t } = useTranslation("common");
  const state = useGate((s) => s.state);
  const storageInfo = useGate((s) => s.storageInfo);
  const run = useGate((s) => s.run);
  const profile = useGate((s) => s.profile);
  const rerun = () => void run();

  useEffect(() => {
    void run();
  }, [run]);

  useEffect(() => {
    // No session: the local assistant endpoint must not stay open to outside clients.
    if (state === "needs-login" || state === "first-launch") stopMcp().catch(() => undefined);
  }, [state]);

  switch (state) {
    case "loading":
      return (
        <p className="p-8 font-ui text-ink" data-testid="gate-loading">
          {t("loading.default")}
        </p>
      );
    case "storage-missing":
      return <StorageMissingScreen info={storageInfo} onRetry={rerun} />;
    case "first-launch":
      return <OnboardingScreen onDone={rerun} />;
    case "needs-login":
      return <LoginScreen onDone={rerun} />;
    case "authenticated":
      return profile ? <ProfilePage /> : <Frame />;
  }
}
