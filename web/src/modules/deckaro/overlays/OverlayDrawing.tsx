// An overlay as it is seen in the list of slides and in the slideshow: the SVG text of the
// export (every stored value checked or escaped there), over the whole slide.
import { useMemo } from "react";
import type { OverlayShape, SlideOverlay } from "./model";
import { overlaySvgText } from "./overlaySvg";

export function OverlayDrawing({ overlay, decorations, className }: { overlay: SlideOverlay; decorations: readonly OverlayShape[]; className?: string }) {
  const svg = useMemo(() => overlaySvgText(overlay, decorations), [overlay, decorations]);
  return <div aria-hidden className={`pointer-events-none absolute inset-0 [&>svg]:h-full [&>svg]:w-full ${className ?? ""}`} dangerouslySetInnerHTML={{ __html: svg }} />;
}
