// Registers, while the frame is mounted, the frame's commands and those the modules declare.
// The palette itself, its keys and the quick-capture event are page-wide (PageListeners).
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { runCommand } from "../../ui/runCommand";
import { openHelp } from "../api";
import { openProfile } from "../leaving";
import { modules } from "../moduleContract";
import { guidePageForRoute } from "../helpPages";
import { useRoutes } from "../routes";
import { frameCommands } from "./frameCommands";
import { registerCommand } from "./registry";

export const REPORT_PROBLEM_EVENT = "varelix:report-problem";
export const CHECK_UPDATE_EVENT = "varelix:check-update";

export function useFrameCommands(): void {
  const { i18n } = useTranslation();
  useEffect(() => {
    const releases = frameCommands({
      openBackup: () => void openProfile("backup"),
      openGuide: () => void runCommand(() => openHelp(guidePageForRoute(useRoutes.getState().route, i18n.language ?? "fr"), null)),
      reportProblem: () => window.dispatchEvent(new Event(REPORT_PROBLEM_EVENT)),
      checkForUpdate: () => window.dispatchEvent(new Event(CHECK_UPDATE_EVENT)),
    }).map(registerCommand);
    const shell = { open: useRoutes.getState().navigateDeep, navigate: useRoutes.getState().navigate };
    releases.push(...modules().flatMap((module) => module.commands?.(shell) ?? []).map(registerCommand));
    return () => releases.forEach((release) => release());
  }, [i18n]);
}
