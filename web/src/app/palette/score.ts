// How the palette ranks commands for a query: how well a label or a keyword matches
// (accents and case ignored), plus a bonus for the commands the user runs often or lately.
import type { Command } from "./registry";

export interface Habits {
  getFrequency(id: string): number;
  getRecencyIndex(id: string): number;
}

export interface RankedCommand {
  readonly command: Command;
  readonly score: number;
}

/** Lower case, without combining accents, so "Écrire" and "ecrire" compare equal. */
export function normalise(text: string): string {
  return text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");
}

function isSubsequence(query: string, text: string): boolean {
  let at = 0;
  for (const char of text) {
    if (char === query[at]) at += 1;
    if (at === query.length) return true;
  }
  return at === query.length;
}

function labelScore(label: string, query: string): number {
  const text = normalise(label);
  if (text.startsWith(query)) return 60;
  if (text.includes(query)) return 30;
  return isSubsequence(query, text) ? 15 : 0;
}

function keywordScore(keywords: readonly string[], query: string): number {
  let best = 0;
  for (const keyword of keywords) {
    const text = normalise(keyword);
    const score = text === query ? 25 : text.startsWith(query) ? 15 : isSubsequence(query, text) ? 5 : 0;
    best = Math.max(best, score);
  }
  return best;
}

/** The match score of a command for a normalised, non-empty query; 0 drops it. */
export function matchScore(command: Command, query: string): number {
  const french = labelScore(command.label.fr, query);
  const english = labelScore(command.label.en, query);
  const base = french > 0 && french >= english ? french : english > 0 ? english : 0;
  return Math.max(base, keywordScore(command.keywords ?? [], query));
}

export function habitBonus(id: string, habits: Habits): number {
  const frequency = habits.getFrequency(id);
  const place = habits.getRecencyIndex(id);
  const used = frequency > 0 ? Math.log(frequency + 1) * 5 : 0;
  const recent = place >= 0 && place < 10 ? (10 - place) * 3 : 0;
  return used + recent;
}

const byFrenchLabel = new Intl.Collator("fr");

/** The enabled commands matching the query, best first; an empty query keeps them all. */
export function rankCommands(commands: readonly Command[], rawQuery: string, habits: Habits): RankedCommand[] {
  const query = normalise(rawQuery.trim());
  const ranked: RankedCommand[] = [];
  for (const command of commands) {
    if (command.disabled?.()) continue;
    if (query === "") {
      ranked.push({ command, score: 0 });
      continue;
    }
    const base = matchScore(command, query);
    if (base > 0) ranked.push({ command, score: base + habitBonus(command.id, habits) });
  }
  return ranked.sort((a, b) => b.score - a.score || byFrenchLabel.compare(a.command.label.fr, b.command.label.fr));
}

export interface CommandGroup {
  readonly category: string;
  readonly items: readonly RankedCommand[];
}

/** Groups by category, the groups in the order of their best member. */
export function groupByCategory(ranked: readonly RankedCommand[]): CommandGroup[] {
  const groups = new Map<string, RankedCommand[]>();
  for (const item of ranked) {
    const group = groups.get(item.command.category);
    if (group) group.push(item);
    else groups.set(item.command.category, [item]);
  }
  return [...groups].map(([category, items]) => ({ category, items }));
}
