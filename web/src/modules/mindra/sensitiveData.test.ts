import { describe, expect, it } from "vitest";
import { findSensitive, redactSensitive } from "./sensitiveData";

describe("sensitive data in tool results", () => {
  it.each([
    ["Écrire à claire.martin@example.fr demain", ["email"]],
    ["Virement sur FR76 3000 6000 0112 3456 7890 189", ["iban"]],
    ["Compte FR76 3000 6000 0112 3456 7890 188 (clé fausse)", []],
    ["Carte 4970 1012 3456 7890 ? non : 4970 1000 0000 0006", ["card"]],
    ["Commande n° 1234567890123, sans carte", []],
    ["Appeler le 06 12 34 56 78 ou le +33 1 23 45 67 89", ["phone"]],
    ["Le chiffre d'affaires 2025 atteint 12 %", []],
  ])("%s", (text, kinds) => {
    expect(findSensitive([text])).toEqual(kinds);
  });

  it("masks what it finds and nothing else", () => {
    expect(redactSensitive('{"text":"Alice (alice@example.com, 06 12 34 56 78) — page 12"}')).toBe('{"text":"Alice ([masqué], [masqué]) — page 12"}');
  });
});
