// The action plans as the shell knows them: the page (a target is an action, opened in its
// dialog), the actions in the global search, the capture dialog, and the export and
// diagnostics parts.
import { lazy } from "react";
import { ListChecks } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";
import { jsonExportFile } from "../../app/settings/dataExport";
import { matchesQuery } from "../../app/search/globalSearch";
import { countOf } from "../../app/settings/diagnostics";
import { listActions, type Action } from "./api";

const ACTIONS_PAGE = 200;

/** Every action, page after page. */
export async function allActions(): Promise<Action[]> {
  const actions: Action[] = [];
  let after: string | undefined;
  for (;;) {
    const page = await listActions({ limit: ACTIONS_PAGE, sort: "created_at_desc", ...(after ? { after } : {}) });
    actions.push(...page.actions);
    if (!page.has_more || page.next_cursor === null) return actions;
    after = page.next_cursor;
  }
}

export const planAction: ModuleDeclaration = {
  route: "plan-action",
  nav: { labelKey: "routes.plan-action", icon: ListChecks, name: { fr: "Plan d'action", en: "Action plan" }, keywords: ["actions", "tâches", "todo"] },
  page: { load: () => import("./PlanActionPage"), intents: [], quickCreate: true },
  search: {
    labelKey: "search.modules.plan-action",
    // The back end has no full-text search of actions: every action, matched on its title and
    // description.
    run: async (query, limit) =>
      (await allActions())
        .filter((action) => matchesQuery(query, action.title, action.description))
        .slice(0, limit)
        .map((action) => ({ module: "plan-action", target: action.id, title: action.title, detail: (action.description ?? "").slice(0, 100) })),
  },
  exportPart: async () => {
    const actions = await allActions();
    return [jsonExportFile("plan-action/actions.json", "plan_action_actions", "- plan-action/actions.json : toutes vos actions ;", actions)];
  },
  diagnostics: async () => [await countOf("diagnostics.actions", "Plan d'action   : ", async () => (await listActions({ limit: 200 })).actions)],
  // Loaded when the frame first shows, not with the page's entry.
  frame: { overlay: lazy(() => import("./ActionCaptureDialog").then((loaded) => ({ default: loaded.ActionCaptureDialog }))) },
};
