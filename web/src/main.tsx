// Entry of the page: records page errors from the very start, then mounts the application,
// which hands the shell the modules' declarations once they are loaded (the audience window of
// a presentation needs none of them).
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { installErrorRingListeners } from "./app/errorRing";

installErrorRingListeners();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App modules={() => import("./modules")} projection={() => import("./modules/deckaro/presenter/ProjectionEntry")} />
    </StrictMode>,
  );
}
