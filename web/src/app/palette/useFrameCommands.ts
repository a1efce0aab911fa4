// Installs, while the frame is mounted, the palette's keys, the frame's commands and the
// back end's quick-capture event, which opens the palette.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { listen } from "../../ipc/events";
import { runCommand } from "../../ui/runCommand";
import { openHelp } from "../api";
import { setProfileView } from "../gate";
import { guidePageForRoute } from "../helpPages";
import { useRoutes } from "../routes";
import { frameCommands } from "./frameCommands";
import { installPaletteKeys, usePalette } from "./paletteKeys";
import { registerCommand } from "./registry";

export const REPORT_PROBLEM_EVENT = "varelix:report-problem";
export const CHECK_UPDATE_EVENT = "varelix:check-update";

export function useFrameCommands(): void {
  const { i18n } = useTranslation();
  useEffect(() => {
    const releases = frameCommands({
      openBackup: () => setProfileView(true, "backup"),
      openGuide: () => void runCommand(() => openHelp(guidePageForRoute(useRoutes.getState().route, i18n.language ?? "fr"), null)),
      reportProblem: () => window.dispatchEvent(new Event(REPORT_PROBLEM_EVENT)),
      checkForUpdate: () => window.dispatchEvent(new Event(CHECK_UPDATE_EVENT)),
    }).map(registerCommand);
    releases.push(installPaletteKeys(), listen("varelix:quick-capture", () => usePalette.getState().show()));
    return () => releases.forEach((release) => release());
  }, [i18n]);
}
