// Automation rules as stored in local storage, and the pure parts of running them: filling a
// template with the event's variables, telling a valid rule, and choosing the rules an event
// sets off.
import type { Trigger, Variables } from "../../ui/ruleEvents";

export const RULES_KEY = "varelix.cadenzo.rules";

export type ConditionOp = "contains" | "equals" | "startsWith";

export interface Condition {
  readonly id: string;
  readonly field: string;
  readonly op: ConditionOp;
  readonly value: string;
}

export type ActionType = "notify" | "createScrivaDocument" | "createAction" | "appendToTabrio" | "createEvent" | "createNotellaNote";

export interface RuleAction {
  readonly id: string;
  readonly type: ActionType;
  readonly text: string;
}

export interface Rule {
  readonly id: string;
  readonly name: string;
  readonly enabled: boolean;
  readonly trigger: Trigger;
  readonly conditions: readonly Condition[];
  readonly actions: readonly RuleAction[];
  readonly createdAt: number;
  readonly runCount: number;
  readonly lastRunAt: number | null;
}

/** The rules stored; an unreadable value is no rule. */
export function parseRules(raw: string | null): Rule[] {
  if (!raw) return [];
  try {
    const parsed: unknown = JSON.parse(raw);
    return Array.isArray(parsed) ? parsed.filter((rule): rule is Rule => typeof rule === "object" && rule !== null) : [];
  } catch {
    return [];
  }
}

/** Replaces each {{ name }} with the variable's value, or nothing when it is absent. */
export function fillTemplate(template: string, variables: Variables): string {
  return template.replace(/\{\{\s*([A-Za-z0-9_.]+)\s*\}\}/g, (_, name: string) =>
    Object.prototype.hasOwnProperty.call(variables, name) ? variables[name] : "",
  );
}

export function isValidRule(rule: Rule): boolean {
  if (typeof rule.name !== "string" || rule.name.trim() === "") return false;
  if (!Array.isArray(rule.actions) || rule.actions.length === 0) return false;
  return rule.actions.every((action) => typeof action.text === "string" && action.text.trim() !== "");
}

export function conditionHolds(condition: Condition, variables: Variables): boolean {
  const expected = String(condition.value ?? "").trim().toLowerCase();
  if (expected === "") return true;
  const actual = (Object.prototype.hasOwnProperty.call(variables, condition.field) ? variables[condition.field] : "").toLowerCase();
  switch (condition.op) {
    case "contains":
      return actual.includes(expected);
    case "equals":
      return actual === expected;
    case "startsWith":
      return actual.startsWith(expected);
    default:
      return true;
  }
}

export function matchingRules(rules: readonly Rule[], trigger: Trigger, variables: Variables): Rule[] {
  return rules.filter(
    (rule) => rule.enabled && rule.trigger === trigger && isValidRule(rule) && (rule.conditions ?? []).every((c) => conditionHolds(c, variables)),
  );
}

/** The day of a time in local time, "YYYY-MM-DD". */
export function localDay(ms: number): string {
  const date = new Date(ms);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** The daily rules still to run today: those not yet run on today's local calendar day. */
export function dailyRulesDue(rules: readonly Rule[], now: number): Rule[] {
  const today = localDay(now);
  return matchingRules(rules, "daily", { date: today }).filter((rule) => rule.lastRunAt === null || localDay(rule.lastRunAt) !== today);
}

export function recordRun(rule: Rule, now: number): Rule {
  return { ...rule, runCount: (rule.runCount ?? 0) + 1, lastRunAt: now };
}
