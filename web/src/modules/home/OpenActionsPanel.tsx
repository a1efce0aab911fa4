// The open actions: to do, in progress or waiting, overdue first; ticking one marks it done
// at once and reads the list again if the change fails. Read again whenever the action-plan
// module reports a change.
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Inbox } from "lucide-react";
import { errorMessage } from "../../ipc/errors";
import { useRoutes } from "../../app/routes";
import { Button } from "../../ui/controls";
import { getStats, listActions, listSourcesForActions, updateAction, type Action, type ActionSource } from "../plan-action";
import { SourceChip } from "../plan-action";
import { ACTIONS_CHANGED, askForInbox } from "../plan-action";
import { ACTION_CAPTURE_EVENT } from "../plan-action";
import { CountBadge } from "../plan-action";
import { ACTIONS_SHOWN, sortOpenActions } from "./homeRules";

interface OpenActions {
  readonly shown: readonly Action[];
  readonly count: number;
  readonly toTriage: number;
  readonly sources: Readonly<Record<string, readonly ActionSource[]>>;
}

const OPEN = { status: ["todo", "in_progress", "waiting"] } as const;
const FETCHED = 50;

/** The open actions: by due date, and, since that order leaves out the undated ones, the newest undated after them. */
async function fetchOpenActions(): Promise<Action[]> {
  const [dated, newest] = await Promise.all([
    listActions({ filter: OPEN, sort: "due_date_asc", limit: FETCHED }),
    listActions({ filter: OPEN, sort: "created_at_desc", limit: FETCHED }),
  ]);
  return [...dated.actions, ...newest.actions.filter((action) => action.due_date === null)].slice(0, FETCHED);
}

async function loadOpenActions(): Promise<OpenActions> {
  const fetched = await fetchOpenActions();
  const shown = sortOpenActions(fetched, Date.now()).slice(0, ACTIONS_SHOWN);
  const [stats, sources] = await Promise.all([
    getStats().catch(() => null),
    shown.length > 0 ? listSourcesForActions(shown.map((a) => a.id)).catch(() => ({})) : Promise.resolve({}),
  ]);
  return { shown, count: fetched.length, toTriage: stats?.orphan_count ?? 0, sources };
}

export function OpenActionsPanel() {
  const { t, i18n } = useTranslation("home");
  const [state, setState] = useState<OpenActions | null>(null);

  const reload = useCallback(() => {
    loadOpenActions().then(setState, (error: unknown) => {
      toast.error(errorMessage(error));
      setState((current) => current ?? { shown: [], count: 0, toTriage: 0, sources: {} });
    });
  }, []);

  useEffect(() => {
    reload();
    window.addEventListener(ACTIONS_CHANGED, reload);
    return () => window.removeEventListener(ACTIONS_CHANGED, reload);
  }, [reload]);

  const tick = (action: Action) => {
    setState((current) => current && { ...current, shown: current.shown.filter((a) => a.id !== action.id), count: current.count - 1 });
    updateAction(action.id, { status: "done" }).catch((error: unknown) => {
      toast.error(errorMessage(error));
      reload();
    });
  };

  // Hidden until the first load has ended, so the page does not jump.
  if (state === null) return null;
  const openInbox = () => {
    useRoutes.getState().navigate("plan-action");
    askForInbox();
  };
  return (
    <section aria-labelledby="home-actions" data-testid="home-actions" className="rounded-xl border border-line bg-panel p-4">
      <div className="mb-2 flex flex-wrap items-center justify-between gap-2">
        <h2 id="home-actions" className="font-semibold">
          {t("masterPlan.title")} <span className="text-sm font-normal text-muted">{t("masterPlan.count", { count: state.count })}</span>
        </h2>
        <div className="flex gap-1">
          {state.toTriage > 0 && (
            <Button variant="ghost" title={t("masterPlan.toTriage", { count: state.toTriage })} aria-label={t("masterPlan.toTriage", { count: state.toTriage })} onClick={openInbox}>
              <Inbox className="h-4 w-4" />
              <CountBadge count={state.toTriage} className="bg-accent text-accent-ink" />
            </Button>
          )}
          <Button variant="secondary" onClick={() => window.dispatchEvent(new Event(ACTION_CAPTURE_EVENT))}>
            {t("masterPlan.new")}
          </Button>
          <Button variant="ghost" onClick={() => useRoutes.getState().navigate("plan-action")}>
            {t("masterPlan.open")}
          </Button>
        </div>
      </div>
      {state.shown.length === 0 && <p className="text-sm text-muted">{t("masterPlan.empty")}</p>}
      <ul className="flex flex-col gap-1">
        {state.shown.map((action) => {
          const overdue = action.due_date !== null && action.due_date < Date.now();
          return (
            <li key={action.id} data-testid="home-action" className="flex items-center gap-2 text-sm">
              <input type="checkbox" aria-label={t("masterPlan.done", { title: action.title })} onChange={() => tick(action)} />
              <span className="flex-1 truncate">{action.title}</span>
              {action.due_date !== null && <span className={`text-xs ${overdue ? "text-danger" : "text-muted"}`}>{new Date(action.due_date).toLocaleDateString(i18n.language)}</span>}
              <SourceChip sources={state.sources[action.id] ?? []} />
            </li>
          );
        })}
      </ul>
    </section>
  );
}
