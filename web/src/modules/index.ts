// Every module of the program, as the shell knows it, and the frame's tasks of the parts that
// have no page. The program's entry hands them to the shell once; nothing else lists modules.
import type { FrameTask, ModuleDeclaration } from "../app/moduleContract";
import { startCadenzoRunner } from "./automation/runner";
import { startAutoBackupSchedule } from "./backup/autoBackup";
import { bi } from "./bi/module";
import { deckaro } from "./deckaro/module";
import { foldane } from "./foldane/module";
import { home } from "./home/module";
import { kalora } from "./kalora/module";
import { mindra } from "./mindra/module";
import { notella } from "./notella/module";
import { pdf } from "./pdf/module";
import { planAction } from "./plan-action/module";
import { postiva } from "./postiva/module";
import { scriva } from "./scriva/module";
import { removeInterruptedImportsTask, tabrio } from "./tabrio/module";

/** In this order the diagnostics list their counts and the export its files. */
export const MODULES: readonly ModuleDeclaration[] = [home, scriva, notella, tabrio, kalora, planAction, deckaro, pdf, foldane, bi, mindra, postiva];

export const FRAME_TASKS: readonly FrameTask[] = [
  (notify) => startCadenzoRunner({ notify: notify.success }),
  removeInterruptedImportsTask,
  (notify) => startAutoBackupSchedule((failure) => notify.error("settings", failure === "folder" ? "autoBackup.errorFolder" : "autoBackup.errorOther")),
];
