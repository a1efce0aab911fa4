// What the page shows first: an audience window of the presentations module when the
// fragment names a projection channel, else the application, loaded on demand.
import { lazy, Suspense, type ComponentType } from "react";
import type { FrameTask, ModuleDeclaration } from "./moduleContract";
import { projectionChannel } from "./pageEntry";
import { StartingUp } from "../ui/StartingUp";

const Application = lazy(() => import("./Application"));

/** The modules' declarations and the frame's tasks, which the program's entry loads. */
export type ModulesLoader = () => Promise<{ readonly MODULES: readonly ModuleDeclaration[]; readonly FRAME_TASKS: readonly FrameTask[] }>;

/** The audience window's view, which the presentations module gives the page's entry. */
export type ProjectionLoader = () => Promise<{ default: ComponentType<{ channel: string }> }>;

let projectionEntry: ComponentType<{ channel: string }> | null = null;

export function App({ hash = window.location.hash, modules, projection }: { hash?: string; modules: ModulesLoader; projection: ProjectionLoader }) {
  const channel = projectionChannel(hash);
  projectionEntry ??= lazy(projection);
  const ProjectionEntry = projectionEntry;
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
      <Application modules={modules} />
    </Suspense>
  );
}
