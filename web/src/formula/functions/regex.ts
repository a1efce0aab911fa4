// Regular-expression functions with their guards: bounded pattern and text, no quantified group
// that holds a quantifier (the shape of catastrophic backtracking), bounded match count.
import { fail } from "../errors";
import type { Scalar, Value } from "../values";
import { checkedArray, int, str } from "./args";
import { type LibraryFunction, eager } from "./define";

const MAX_PATTERN = 255;
const MAX_TEXT = 10_000;
const MAX_MATCHES = 10_000;

/** True when a group followed by a quantifier itself holds a quantifier, as in (a+)+ or (\w*)*. */
export function hasNestedQuantifier(pattern: string): boolean {
  const groups: boolean[] = [];
  let inClass = false;
  let lastClosedHadQuantifier = false;
  for (let i = 0; i < pattern.length; i++) {
    const ch = pattern[i]!;
    if (ch === "\\") {
      i++;
      lastClosedHadQuantifier = false;
      continue;
    }
    if (inClass) {
      if (ch === "]") inClass = false;
      continue;
    }
    const isQuantifier = ch === "*" || ch === "+" || (ch === "?" && pattern[i - 1] !== "(") || (ch === "{" && /^\{\d+(,\d*)?\}/.test(pattern.slice(i)));
    if (isQuantifier) {
      if (lastClosedHadQuantifier) return true;
      if (groups.length > 0) groups[groups.length - 1] = true;
      lastClosedHadQuantifier = false;
      continue;
    }
    lastClosedHadQuantifier = false;
    if (ch === "[") inClass = true;
    else if (ch === "(") groups.push(false);
    else if (ch === ")") {
      const had = groups.pop() ?? false;
      if (had && groups.length > 0) groups[groups.length - 1] = true;
      lastClosedHadQuantifier = had;
    }
  }
  return false;
}

function compile(name: string, pattern: string, caseArg: Value | undefined, global: boolean): RegExp {
  if (pattern.length > MAX_PATTERN) fail("#VALUE!", `${name}: pattern too long (max ${MAX_PATTERN})`);
  if (hasNestedQuantifier(pattern)) fail("#VALUE!", `${name}: nested quantifiers are not allowed`);
  const insensitive = caseArg !== undefined && int(caseArg) === 1;
  try {
    return new RegExp(pattern, `${global ? "g" : ""}${insensitive ? "i" : ""}u`);
  } catch {
    return fail("#VALUE!", `${name}: invalid pattern`);
  }
}

function subject(name: string, v: Value | undefined): string {
  const text = str(v);
  if (text.length > MAX_TEXT) fail("#VALUE!", `${name}: text too long (max ${MAX_TEXT})`);
  return text;
}

function allMatches(re: RegExp, text: string): RegExpExecArray[] {
  const out: RegExpExecArray[] = [];
  re.lastIndex = 0;
  let m: RegExpExecArray | null;
  while (out.length < MAX_MATCHES && (m = re.exec(text)) !== null) {
    out.push(m);
    if (m[0] === "") re.lastIndex++;
  }
  return out;
}

function test(name: string) {
  return eager(name, (a) => compile(name, str(a[1]), a[2], false).test(subject(name, a[0])));
}

export const REGEX_FUNCTIONS: readonly LibraryFunction[] = [
  eager("REGEXEXTRACT", (a) => {
    const mode = int(a[2], 0);
    const re = compile("REGEXEXTRACT", str(a[1]), a[3], mode === 1);
    const text = subject("REGEXEXTRACT", a[0]);
    if (mode < 0 || mode > 2) fail("#VALUE!", "REGEXEXTRACT: mode must be 0, 1 or 2");
    if (mode === 1) {
      const all = allMatches(re, text);
      if (all.length === 0) fail("#N/A", "REGEXEXTRACT: no match");
      return checkedArray(all.length, 1, all.map((m) => m[0]));
    }
    const m = re.exec(text);
    if (!m) return fail("#N/A", "REGEXEXTRACT: no match");
    if (mode === 0) return m[0];
    const groups: Scalar[] = m.slice(1).map((g) => g ?? "");
    if (groups.length === 0) return m[0];
    return checkedArray(1, groups.length, groups);
  }),
  test("REGEXMATCH"),
  eager("REGEXREPLACE", (a) => {
    const re = compile("REGEXREPLACE", str(a[1]), a[4], true);
    const text = subject("REGEXREPLACE", a[0]);
    const replacement = str(a[2]);
    const occurrence = int(a[3], 0);
    const all = allMatches(re, text);
    // Each chosen match is replaced where it stands in the whole text, so that anchors and
    // lookarounds see the same surroundings as when it was found.
    const here = new RegExp(re.source, `${re.flags.replace("g", "")}y`);
    let out = "";
    let last = 0;
    all.forEach((m, i) => {
      const target = occurrence === 0 || i + 1 === occurrence || (occurrence < 0 && all.length + occurrence === i);
      if (!target) return;
      const end = m.index + m[0].length;
      here.lastIndex = m.index;
      const replaced = text.replace(here, replacement);
      out += text.slice(last, m.index) + replaced.slice(m.index, replaced.length - (text.length - end));
      last = end;
    });
    return out + text.slice(last);
  }),
  test("REGEXTEST"),
];

