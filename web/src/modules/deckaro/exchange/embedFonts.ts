// Stand-in for the font embedding step of exported presentations, which lives in "../fonts":
// until that step is part of the program, exported packages go out as generated.
export type EmbedKind = "pptx" | "odp";

export async function embedFonts(bytes: Uint8Array, _kind: EmbedKind): Promise<Uint8Array> {
  return bytes;
}
