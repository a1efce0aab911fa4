// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { createI18n, type NamespaceLoader } from "./setup";
import { LANGUAGE_KEY, LANGUAGES, NAMESPACES } from "./namespaces";

const texts: NamespaceLoader = async (language, namespace) => ({ hello: `${language}:${namespace}` });

function setNavigatorLanguages(languages: string[]) {
  vi.spyOn(navigator, "languages", "get").mockReturnValue(languages);
  vi.spyOn(navigator, "language", "get").mockReturnValue(languages[0] ?? "");
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.lang = "fr";
});
afterEach(() => vi.restoreAllMocks());

describe("language detection", () => {
  it.each([
    ["stored language first", "en", ["fr-FR"], "en"],
    ["then the browser's language", null, ["en-US"], "en"],
    ["a regional French browser", null, ["fr-CA"], "fr"],
    ["then the page's lang attribute", null, ["de-DE"], "fr"],
    ["an unsupported stored value falls through", "de", ["en-GB"], "en"],
  ])("%s", async (_name, stored, browser, expected) => {
    if (stored) localStorage.setItem(LANGUAGE_KEY, stored);
    setNavigatorLanguages(browser);
    const i18n = await createI18n(texts, ["common"]);
    expect(i18n.resolvedLanguage).toBe(expected);
    expect(localStorage.getItem(LANGUAGE_KEY)).toBe(expected);
  });

  it("loads a namespace only when asked, and a switch of language is remembered", async () => {
    setNavigatorLanguages(["fr-FR"]);
    const loader = vi.fn(texts);
    const i18n = await createI18n(loader, ["common"]);
    expect(loader.mock.calls.map(([, ns]) => ns)).not.toContain("tabrio");
    await i18n.loadNamespaces("tabrio");
    expect(i18n.t("hello", { ns: "tabrio" })).toBe("fr:tabrio");
    await i18n.changeLanguage("en");
    expect(i18n.t("hello")).toBe("en:common");
    expect(localStorage.getItem(LANGUAGE_KEY)).toBe("en");
  });

  it("the page's lang follows the interface language", async () => {
    setNavigatorLanguages(["en-GB"]);
    const i18n = await createI18n(texts, ["common"]);
    expect(document.documentElement.lang).toBe("en");
    await i18n.changeLanguage("fr");
    expect(document.documentElement.lang).toBe("fr");
  });

  it("ignores a missing key silently and does not escape interpolated values", async () => {
    setNavigatorLanguages(["fr-FR"]);
    const i18n = await createI18n(async () => ({ greet: "Bonjour {{name}}" }), ["common"]);
    expect(i18n.t("greet", { name: "<Élise & co>" })).toBe("Bonjour <Élise & co>");
    expect(i18n.t("nowhere.to.be.found")).toBe("nowhere.to.be.found");
  });
});

describe("locale files", () => {
  const root = join(__dirname, "..", "locales");
  const keys = (value: unknown, prefix = ""): string[] =>
    typeof value === "object" && value !== null
      ? Object.entries(value).flatMap(([k, v]) => keys(v, prefix ? `${prefix}.${k}` : k))
      : [prefix];

  it("every namespace exists in both languages with the same keys", () => {
    for (const language of LANGUAGES) {
      expect(readdirSync(join(root, language)).sort()).toEqual(NAMESPACES.map((ns) => `${ns}.json`).sort());
    }
    for (const namespace of NAMESPACES) {
      const [fr, en] = LANGUAGES.map((language) => JSON.parse(readFileSync(join(root, language, `${namespace}.json`), "utf8")));
      expect(keys(en).sort(), namespace).toEqual(keys(fr).sort());
    }
  });

  // Words that only one of the two languages uses: a text of the other language that holds
  // one was left untranslated.
  const FRENCH_ONLY = ["le", "la", "les", "des", "une", "du", "est", "avec", "pour", "dans", "sur", "vous", "votre", "aucun", "aucune", "fichier", "dossier", "enregistrer", "supprimer", "annuler", "fermer", "ouvrir", "créer", "erreur", "échec", "impossible", "chargement", "ko", "mo", "mio"];
  const ENGLISH_ONLY = ["the", "and", "with", "your", "you", "file", "folder", "save", "delete", "cancel", "close", "open", "create", "error", "failed", "loading", "please", "kb", "mb"];
  const values = (value: unknown, prefix = ""): [string, string][] =>
    typeof value === "object" && value !== null
      ? Object.entries(value).flatMap(([k, v]) => values(v, prefix ? `${prefix}.${k}` : k))
      : typeof value === "string"
        ? [[prefix, value]]
        : [];
  const words = (text: string) => text.replace(/\{\{[^}]*\}\}|<[^>]*>|https?:\S+|\b[A-Z]{2,}\b/g, " ").toLowerCase().split(/[^\p{L}]+/u);

  it.each([
    ["en", FRENCH_ONLY],
    ["fr", ENGLISH_ONLY],
  ] as const)("no text of %s holds a word of the other language", (language, foreign) => {
    const leaks: string[] = [];
    for (const namespace of NAMESPACES) {
      const texts = values(JSON.parse(readFileSync(join(root, language, `${namespace}.json`), "utf8")));
      for (const [key, text] of texts) {
        const found = words(text).filter((word) => foreign.includes(word));
        if (found.length > 0) leaks.push(`${namespace}:${key} (${found.join(", ")}): ${text}`);
      }
    }
    expect(leaks).toEqual([]);
  });
});
