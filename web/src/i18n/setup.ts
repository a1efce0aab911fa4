// Interface language: detected from local storage, then the browser's language, then the
// page's lang attribute, remembered in local storage and shown in the page's lang; each
// namespace's texts are loaded only when a screen first asks for them.
import i18next, { type i18n as I18n } from "i18next";
import LanguageDetector from "i18next-browser-languagedetector";
import resourcesToBackend from "i18next-resources-to-backend";
import { initReactI18next } from "react-i18next";
import { LANGUAGE_KEY, LANGUAGES, NAMESPACES } from "./namespaces";

export type NamespaceLoader = (language: string, namespace: string) => Promise<Record<string, unknown>>;

const bundled = import.meta.glob<{ default: Record<string, unknown> }>("../locales/*/*.json");

/** Loads one namespace file from the bundle; an unknown language or namespace rejects. */
export const loadBundledNamespace: NamespaceLoader = async (language, namespace) => {
  const load = bundled[`../locales/${language}/${namespace}.json`];
  if (!load) throw new Error(`textes introuvables : ${language}/${namespace}`);
  return (await load()).default;
};

export async function createI18n(
  loader: NamespaceLoader = loadBundledNamespace,
  preload: readonly string[] = ["common", "auth", "shell"],
): Promise<I18n> {
  const instance = i18next.createInstance();
  instance.use(LanguageDetector).use(resourcesToBackend(loader)).use(initReactI18next);
  // The page's lang names the interface language (screen readers, hyphenation, fonts),
  // from the first detection on.
  instance.on("languageChanged", (language) => {
    document.documentElement.lang = instance.resolvedLanguage ?? language;
  });
  await instance.init({
    supportedLngs: [...LANGUAGES],
    nonExplicitSupportedLngs: true,
    load: "languageOnly",
    fallbackLng: "en",
    ns: [...preload],
    defaultNS: "common",
    interpolation: { escapeValue: false },
    saveMissing: false,
    returnNull: false,
    detection: {
      order: ["localStorage", "navigator", "htmlTag"],
      lookupLocalStorage: LANGUAGE_KEY,
      caches: ["localStorage"],
      // "fr-CA" is French here: the regional part would only be stored and never used.
      convertDetectedLanguage: (language: string) => language.split("-")[0].toLowerCase(),
    },
    react: { useSuspense: true },
  });
  return instance;
}

export { NAMESPACES };
