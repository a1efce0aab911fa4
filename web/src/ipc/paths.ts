// The user's folders as the system names them (home, desktop, documents…), through the
// shell's path service.
import * as transport from "./transport";

export type UserFolder = "home" | "desktop" | "document" | "download" | "picture" | "music" | "video";

/** The folder's absolute path; rejects when the system has none configured. */
export async function userFolder(name: UserFolder): Promise<string> {
  return (await transport.invoke("plugin:path|resolve_directory", { directory: name })) as string;
}
