// One list of actions a page at a time: the first page replaces, "load more" appends, and a
// reply that is no longer the latest request's is dropped, so a slow reply never
// overwrites a newer one.
import { useCallback, useEffect, useRef, useState } from "react";
import { listActions, type Action, type ListActionsFilter, type ListActionsSort } from "./api";

export const PAGE_SIZE = 50;
export const ACTIONS_CHANGED = "varelix:actions-changed";
/** Asks the action-plan page to show its inbox. */
export const OPEN_INBOX = "varelix:plan-action-open-inbox";

let inboxAsked = false;

/** Asks for the inbox; a page not shown yet takes the request when it opens. */
export function askForInbox(): void {
  inboxAsked = true;
  window.dispatchEvent(new Event(OPEN_INBOX));
}

/** True once after the inbox was asked for. */
export function takeInboxRequest(): boolean {
  const asked = inboxAsked;
  inboxAsked = false;
  return asked;
}

export interface ActionList {
  readonly actions: readonly Action[];
  readonly hasMore: boolean;
  readonly loading: boolean;
  readonly error: string | null;
  reload(): Promise<void>;
  loadMore(): Promise<void>;
}

function messageOf(error: unknown): string {
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string")
    return (error as { message: string }).message;
  return String(error);
}

export function useActionList(filter: ListActionsFilter, sort?: ListActionsSort): ActionList {
  const [actions, setActions] = useState<readonly Action[]>([]);
  const [hasMore, setHasMore] = useState(false);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const cursor = useRef<string | null>(null);
  const latest = useRef(0);

  const load = useCallback(
    async (append: boolean) => {
      const ticket = ++latest.current;
      setLoading(true);
      try {
        const page = await listActions({
          filter,
          ...(append && cursor.current ? { after: cursor.current } : {}),
          limit: PAGE_SIZE,
          ...(sort ? { sort } : {}),
        });
        if (ticket !== latest.current) return;
        cursor.current = page.next_cursor;
        setActions((shown) => (append ? [...shown, ...page.actions] : page.actions));
        setHasMore(page.has_more);
        setError(null);
      } catch (failure) {
        if (ticket === latest.current) setError(messageOf(failure));
      } finally {
        if (ticket === latest.current) setLoading(false);
      }
    },
    [filter, sort],
  );

  const reload = useCallback(() => load(false), [load]);
  const loadMore = useCallback(() => load(true), [load]);

  useEffect(() => {
    void reload();
    const onChanged = () => void reload();
    window.addEventListener(ACTIONS_CHANGED, onChanged);
    return () => window.removeEventListener(ACTIONS_CHANGED, onChanged);
  }, [reload]);

  return { actions, hasMore, loading, error, reload, loadMore };
}
