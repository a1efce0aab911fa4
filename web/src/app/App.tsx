// What the page shows first: an audience window of the presentations module when the
// fragment names a projection channel, else the application, loaded on demand.
import { lazy, Suspense } from "react";
import { projectionChannel } from "./pageEntry";
import { StartingUp } from "../ui/StartingUp";

const Application = lazy(() => import("./Application"));
const ProjectionEntry = lazy(() => import("./ProjectionEntry"));

export function App({ hash = window.location.hash }: { hash?: string }) {
  const channel = projectionChannel(hash);
  if (channel !== null) {
    // Black from the first frame: the audience sees no loading text.
    return (
      <Suspense fallback={<main style={{ background: "#000", position: "fixed", inset: 0 }} />}>
        <ProjectionEntry channel={channel} />
      </Suspense>
    );
  }
  return (
    <Suspense fallback={<StartingUp />}>
      <Application />
    </Suspense>
  );
}
