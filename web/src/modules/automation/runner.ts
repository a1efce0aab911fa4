// The automation runner the frame starts once a session is open: it runs the rules an event
// sets off, and the daily rules at start and every five minutes, once per local day. Every
// rule runs with events silenced; after each run its count and last run time are saved.
import { readLocal, writeLocal } from "../../prefs/localStore";
import { subscribeCadenzo, withSuppressedEvents, type Trigger, type Variables } from "../../ui/ruleEvents";
import { runRuleAction, type ActionOutcome, type RuleEffects } from "./ruleActions";
import { dailyRulesDue, localDay, matchingRules, parseRules, recordRun, RULES_KEY, type Rule } from "./rules";

export const DAILY_TICK_MS = 300_000;

export interface RunnerOptions extends RuleEffects {
  readonly now?: () => number;
}

export function startCadenzoRunner(options: RunnerOptions): () => void {
  const now = options.now ?? Date.now;
  let rules = parseRules(readLocal(RULES_KEY));
  // Runs one after another, so that two events never count the same rule's runs over each other.
  let queue: Promise<unknown> = Promise.resolve();

  const runRule = async (rule: Rule, variables: Variables): Promise<ActionOutcome[]> => {
    const outcomes = await withSuppressedEvents(async () => {
      const done: ActionOutcome[] = [];
      for (const action of rule.actions) done.push(await runRuleAction(action, variables, options));
      return done;
    });
    rules = rules.map((stored) => (stored.id === rule.id ? recordRun(stored, now()) : stored));
    writeLocal(RULES_KEY, JSON.stringify(rules));
    return outcomes;
  };

  const runAll = (chosen: () => Rule[], variables: Variables) => {
    queue = queue.then(async () => {
      for (const rule of chosen()) await runRule(rule, variables);
    });
  };

  const release = subscribeCadenzo((trigger: Trigger, variables) => runAll(() => matchingRules(rules, trigger, variables), variables));
  const daily = () => runAll(() => dailyRulesDue(rules, now()), { date: localDay(now()) });
  daily();
  const timer = setInterval(daily, DAILY_TICK_MS);
  return () => {
    release();
    clearInterval(timer);
  };
}
