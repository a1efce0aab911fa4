// Font embedding for the exported presentation files: the one entry point the exporters call.
import JSZip from "jszip";
import { embedOdfFonts } from "./odf";
import { embedPptxFonts } from "./pptx";
import type { FontReader } from "./fontFiles";

export { embedOdfFonts } from "./odf";
export { embedPptxFonts } from "./pptx";
export { woffToTtf } from "./woff";
export { ttfToFntdata } from "./eot";

/**
 * The package with the program's fonts it uses embedded; the input when there is nothing to
 * embed. Rejects with "Police WOFF invalide." or "Police TrueType incomplète." when a font
 * cannot be converted.
 */
export async function embedFonts(bytes: Uint8Array, kind: "pptx" | "odp", read?: FontReader): Promise<Uint8Array> {
  if (kind === "pptx") return embedPptxFonts(bytes, read);
  const zip = await JSZip.loadAsync(bytes);
  if (!(await embedOdfFonts(zip, read))) return bytes;
  // The mimetype entry stays first and uncompressed, as ODF readers require.
  const mimetype = await zip.file("mimetype")?.async("string");
  if (mimetype !== undefined) zip.file("mimetype", mimetype, { compression: "STORE" });
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
}
