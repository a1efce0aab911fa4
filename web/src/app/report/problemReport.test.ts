import { describe, expect, it } from "vitest";
import { canSend, openedForm, reportBody, reportFileName, reportSubject, systemName, type Installation } from "./problemReport";

const installation = (over: Partial<Installation> = {}): Installation => ({
  version: "1.0.2",
  portable: false,
  userAgent: "Mozilla/5.0 (X11; Linux x86_64)",
  language: "fr-FR",
  screen: { width: 1920, height: 1080 },
  window: { width: 1200, height: 800 },
  errors: [],
  now: new Date(2027, 2, 12, 9, 30, 5),
  ...over,
});

describe("problem report", () => {
  it("opens on the current route, or 'other', and takes an error panel's message as blocking", () => {
    expect(openedForm("tabrio")).toMatchObject({ module: "tabrio", severity: "gênant", happened: "", includeTech: true });
    expect(openedForm("postiva").module).toBe("other");
    expect(openedForm("scriva", "disque plein")).toMatchObject({ severity: "bloquant", happened: "Message affiché : disque plein" });
  });

  it("cannot be sent with an empty account of what happened", () => {
    expect(canSend({ ...openedForm("home"), happened: "  \n " })).toBe(false);
    expect(canSend({ ...openedForm("home"), happened: "x" })).toBe(true);
  });

  it("names the version, severity, place and the first line of what happened, cut to 60", () => {
    const form = { ...openedForm("kalora"), happened: `${"a".repeat(70)}\nsuite` };
    expect(reportSubject(form, "1.0.2")).toBe(`[VARELIX 1.0.2] gênant — Agenda — ${"a".repeat(60)}`);
    expect(reportSubject(openedForm("kalora"), "1.0.2")).toBe("[VARELIX 1.0.2] gênant — Agenda");
  });

  it("writes the blocks, the technical lines and the recent errors", () => {
    const form = { ...openedForm("pdf"), happened: " La page reste blanche. " };
    const errors = [{ at: new Date(2027, 2, 12, 9, 29, 0).getTime(), where: "module" as const, message: "rendu impossible" }];
    expect(reportBody(form, installation({ portable: true, errors })).split("\n")).toEqual([
      "RAPPORT D'ANOMALIE — VARELIX",
      "Date : 12/03/2027 09:30:05",
      "Gravité : Gênant — je contourne, mais c'est pénible",
      "Où : PDF",
      "",
      "Ce que je faisais :",
      "(non renseigné)",
      "",
      "Ce qui s'est passé :",
      "La page reste blanche.",
      "",
      "Ce que j'attendais :",
      "(non renseigné)",
      "",
      "— Informations techniques —",
      "Version : 1.0.2 (clé USB)",
      "Système : Linux",
      "Langue : fr-FR",
      "Écran : 1920×1080, fenêtre 1200×800",
      "Erreurs récentes :",
      "  12/03/2027 09:29:00 [module] rendu impossible",
    ]);
    expect(reportBody({ ...form, includeTech: false }, installation()).endsWith("(non renseigné)\n")).toBe(true);
  });

  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows 10/11"],
    ["Mozilla/5.0 (Windows NT 6.1)", "Windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macOS"],
    ["curl/8", "inconnu"],
  ])("reads the system of %s", (agent, name) => {
    expect(systemName(agent)).toBe(name);
  });

  it("names the saved file after the time", () => {
    expect(reportFileName(new Date("2027-03-12T09:30:59Z"))).toBe("rapport-varelix-2027-03-12-09-30.txt");
  });
});
