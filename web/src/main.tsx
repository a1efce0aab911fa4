// Entry of the page: records page errors from the very start, hands the shell the modules'
// declarations, then mounts the application.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { installErrorRingListeners } from "./app/errorRing";
import { declareModules } from "./app/moduleContract";
import { FRAME_TASKS, MODULES } from "./modules";

installErrorRingListeners();
declareModules(MODULES, FRAME_TASKS);

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App projection={() => import("./modules/deckaro/presenter/ProjectionEntry")} />
    </StrictMode>,
  );
}
