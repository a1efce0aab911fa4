// Reading explorer paths as text: the last component, the parent folder, and the breadcrumb
// segments of the three path forms the explorer meets (Unix, drive letter, network share).

export interface PathSegment {
  readonly label: string;
  readonly path: string;
}

const SEPARATORS = /[/\\]/;

/** The last component (split on "/" and "\"), or the whole path when there is none. */
export function lastComponent(path: string): string {
  const parts = path.split(SEPARATORS).filter((part) => part !== "");
  return parts.at(-1) ?? path;
}

/**
 * The folder that holds `path`: trailing separators removed, everything before the last
 * separator, keeping "/" for a top-level item and the separator after a drive letter. Null
 * when the path has no parent part.
 */
export function parentOf(path: string): string | null {
  const trimmed = path.replace(/[/\\]+$/, "");
  const cut = Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\"));
  if (cut < 0) return null;
  if (cut === 0) return trimmed[0] ?? null;
  const head = trimmed.slice(0, cut);
  return /^[A-Za-z]:$/.test(head) ? head + trimmed[cut] : head;
}

/** The breadcrumb of a path; `shares` false reads a "\\server\share" path as any other. */
export function breadcrumbOf(path: string, shares = true): PathSegment[] {
  const drive = /^([A-Za-z]):/.exec(path);
  if (drive) {
    const root = `${drive[1]!.toUpperCase()}:`;
    const segments: PathSegment[] = [{ label: root, path: `${root}\\` }];
    let cumulative = root;
    for (const part of path.slice(2).split(SEPARATORS).filter((p) => p !== "")) {
      cumulative = `${cumulative}\\${part}`;
      segments.push({ label: part, path: cumulative });
    }
    return segments;
  }
  if (shares && path.startsWith("\\\\")) {
    const [server = "", share, ...rest] = path.slice(2).split(SEPARATORS).filter((p) => p !== "");
    let cumulative = share === undefined ? `\\\\${server}` : `\\\\${server}\\${share}`;
    const segments: PathSegment[] = [{ label: share === undefined ? server : `${share} - ${server}`, path: cumulative }];
    for (const part of rest) {
      cumulative = `${cumulative}\\${part}`;
      segments.push({ label: part, path: cumulative });
    }
    return segments;
  }
  const segments: PathSegment[] = [{ label: "/", path: "/" }];
  let cumulative = "";
  for (const part of path.split("/").filter((p) => p !== "")) {
    cumulative = `${cumulative}/${part}`;
    segments.push({ label: part, path: cumulative });
  }
  return segments;
}
