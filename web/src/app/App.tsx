// What the page shows first: an audience window of the presentations module when the
// fragment names a projection channel, else the application, loaded on demand.
import { lazy, Suspense } from "react";
import { projectionChannel } from "./pageEntry";

const Application = lazy(() => import("./Application"));

export function App({ hash = window.location.hash }: { hash?: string }) {
  const channel = projectionChannel(hash);
  if (channel !== null) {
    // FIXME: the presentations module's projection view takes this channel once it exists.
    return <main data-testid="projection" data-channel={channel} style={{ background: "#000", height: "100%" }} />;
  }
  return (
    <Suspense fallback={<p>Loading...</p>}>
      <Application />
    </Suspense>
  );
}
