// FIXME: the PPTX writer of the document view's slides lives with the presentation exchange
// code; until it is wired here, the PPTX export reports a failure instead of writing a file.
import type { DocumentSection } from "./documentNodes";
import type { DocumentOverlays } from "./overlayRead";
import type { DocumentSlideTheme } from "./themes";

export async function documentSlidesToPptx(_sections: readonly DocumentSection[], _theme: DocumentSlideTheme, _title: string, _overlays: DocumentOverlays): Promise<Uint8Array> {
  throw new Error("PPTX export unavailable");
}
