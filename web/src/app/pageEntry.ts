// What the page's address asks for before any application code loads.

/** A projection channel id when the page is an audience window, else null. */
export function projectionChannel(hash: string): string | null {
  const match = /^#projection=([0-9a-f]{32})$/.exec(hash);
  return match ? match[1] : null;
}
