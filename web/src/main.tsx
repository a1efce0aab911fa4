// Entry of the page: records page errors from the very start, then mounts the application.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { installErrorRingListeners } from "./app/errorRing";

installErrorRingListeners();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
