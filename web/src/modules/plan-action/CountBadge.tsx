// A count on a button or tab (the actions to file): nothing at zero, "99+" above 99.
import { countBadge } from "./linkRules";

export function CountBadge({ count, className = "" }: { count: number; className?: string }) {
  const text = countBadge(count);
  return text === null ? null : <span className={`rounded-full px-1.5 text-xs ${className}`} data-testid="count-badge">{text}</span>;
}
