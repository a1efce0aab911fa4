// Criteria of SUMIF, COUNTIF and the -IFS family: an optional comparison operator, then a
// number or a text with "*", "?" and "~" wildcards, matched without regard to letter case.
import { raise } from "./errors";
import { readNumber } from "./text-forms";
import { type Scalar, type Value, isArray, isError, isUncertain } from "./values";

export type Criterion = (v: Scalar) => boolean;

function wildcardRegex(pattern: string): RegExp {
  let re = "";
  for (let i = 0; i < pattern.length; i++) {
    const ch = pattern[i]!;
    if (ch === "~" && i + 1 < pattern.length && "*?~".includes(pattern[i + 1]!)) {
      re += `\\${pattern[++i]!}`;
    } else if (ch === "*") re += "[\\s\\S]*";
    else if (ch === "?") re += "[\\s\\S]";
    else re += ch.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&");
  }
  return new RegExp(`^${re}$`, "i");
}

function asNumber(v: Scalar): number | null {
  if (typeof v === "number") return v;
  if (isUncertain(v)) return v.value;
  if (typeof v === "string" && v.trim() !== "") return readNumber(v);
  return null;
}

export function compileCriterion(raw: Value): Criterion {
  let c: Scalar = isArray(raw) ? (raw.values[0] ?? null) : raw;
  if (isError(c)) raise(c);
  if (isUncertain(c)) c = c.value;
  if (typeof c === "boolean") return (v) => v === c;
  if (typeof c === "number") {
    const n = c;
    return (v) => asNumber(v) === n;
  }
  const text = c ?? "";
  const m = /^(>=|<=|<>|>|<|=)?([\s\S]*)$/.exec(text)!;
  const op = m[1] ?? "";
  const rest = m[2]!;
  const n = rest.trim() === "" ? null : readNumber(rest);
  if (op !== "" && n !== null) {
    return (v) => {
      const x = asNumber(v);
      if (x === null) return false;
      switch (op) {
        case ">=":
          return x >= n;
        case "<=":
          return x <= n;
        case "<>":
          return x !== n;
        case ">":
          return x > n;
        case "<":
          return x < n;
        default:
          return x === n;
      }
    };
  }
  if (op === "" && n !== null) return (v) => asNumber(v) === n || (typeof v === "string" && v.trim().toLowerCase() === rest.trim().toLowerCase());
  if (op === "" || op === "=" || op === "<>") {
    const matches = rest === "" ? (v: Scalar) => v === null || v === "" : textMatcher(rest);
    return op === "<>" ? (v) => !matches(v) : matches;
  }
  return () => false;
}

function textMatcher(pattern: string): Criterion {
  const re = wildcardRegex(pattern);
  return (v) => {
    if (v === null || isError(v)) return false;
    const t = typeof v === "string" ? v : typeof v === "boolean" ? (v ? "TRUE" : "FALSE") : null;
    return t !== null && re.test(t);
  };
}
