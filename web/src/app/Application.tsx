// The application code proper, loaded after the page entry: languages, page-wide
// listeners, toasts and the start-up gate.
import { Suspense, use } from "react";
import { I18nextProvider } from "react-i18next";
import { Toaster } from "sonner";
import { createI18n } from "../i18n/setup";
import { usePrefs } from "../prefs/theme";
import "../prefs/fonts";
import "../styles/theme.css";
import type { ModulesLoader } from "./App";
import { declareModules } from "./moduleContract";
import { PageListeners } from "./PageListeners";
import { StartupGate } from "./gate/StartupGate";
import { StartingUp } from "../ui/StartingUp";

const i18nReady = createI18n();
let declared: Promise<void> | null = null;

function Toasts() {
  const theme = usePrefs((s) => s.theme);
  return <Toaster position="bottom-center" duration={5000} closeButton richColors theme={theme === "light" ? "light" : "dark"} />;
}

export default function Application({ modules }: { modules: ModulesLoader }) {
  declared ??= modules().then(({ MODULES, FRAME_TASKS }) => declareModules(MODULES, FRAME_TASKS));
  use(declared);
  const i18n = use(i18nReady);
  return (
    <I18nextProvider i18n={i18n}>
      <Suspense fallback={<StartingUp />}>
        <PageListeners />
        <Toasts />
        <StartupGate />
      </Suspense>
    </I18nextProvider>
  );
}
