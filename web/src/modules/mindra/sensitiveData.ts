// Sensitive data in what a tool is about to send to the model: e-mail addresses, bank
// account numbers, payment card numbers and phone numbers. The user decides once per
// request whether it leaves, is masked, or the request stops.
import type { Guard, GuardDecision } from "./toolLoop";

export const SENSITIVE_KINDS = ["email", "iban", "card", "phone"] as const;
export type SensitiveKind = (typeof SENSITIVE_KINDS)[number];

export const REDACTED = "[masqué]";

const EMAIL = /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g;
const IBAN = /\b[A-Z]{2}\d{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,4})?\b/g;
const CARD = /\b\d(?:[ -]?\d){12,18}\b/g;
const PHONE = /(?<!\d)(?:\+\d{1,3}[ .-]?\d|0\d)(?:[ .-]?\d{2}){4}(?!\d)/g;

/** The Luhn check, so that any long number is not taken for a card. */
function passesLuhn(candidate: string): boolean {
  const digits = candidate.replace(/\D/g, "");
  let sum = 0;
  for (let i = 0; i < digits.length; i++) {
    let d = Number(digits[digits.length - 1 - i]);
    if (i % 2 === 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return sum % 10 === 0;
}

/** The mod-97 check of a bank account number. */
function passesIbanCheck(candidate: string): boolean {
  const compact = candidate.replace(/ /g, "");
  const moved = compact.slice(4) + compact.slice(0, 4);
  let rest = 0;
  for (const ch of moved) {
    const value = /\d/.test(ch) ? ch : String(ch.charCodeAt(0) - 55);
    for (const digit of value) rest = (rest * 10 + Number(digit)) % 97;
  }
  return rest === 1;
}

const DETECTORS: readonly { kind: SensitiveKind; pattern: RegExp; accept: (match: string) => boolean }[] = [
  { kind: "email", pattern: EMAIL, accept: () => true },
  { kind: "iban", pattern: IBAN, accept: passesIbanCheck },
  { kind: "card", pattern: CARD, accept: passesLuhn },
  { kind: "phone", pattern: PHONE, accept: () => true },
];

export function findSensitive(texts: readonly string[]): SensitiveKind[] {
  const joined = texts.join("\n");
  return DETECTORS.filter(({ pattern, accept }) => [...joined.matchAll(pattern)].some((m) => accept(m[0]))).map((d) => d.kind);
}

export function redactSensitive(text: string): string {
  return DETECTORS.reduce((out, { pattern, accept }) => out.replace(pattern, (m) => (accept(m) ? REDACTED : m)), text);
}

/** The guard of a request, asking the user through `ask`. */
export function sensitiveDataGuard(ask: (found: readonly SensitiveKind[]) => Promise<GuardDecision>): Guard {
  return {
    inspect: findSensitive,
    ask: (found) => ask(found as readonly SensitiveKind[]),
    redact: redactSensitive,
  };
}
