// What the explorer's menus, keys and dialogs do to one item: create, rename, trash, delete
// for good, colour a folder. Each answers how it ended so that its dialog knows whether to
// close; every failure is told to the user here.
import { toast } from "sonner";
import type { TFunction } from "i18next";
import * as api from "./api";
import type { FsEntry } from "./api";
import { rescan, refreshColors, useFoldane } from "./store";

/** The outcome a dialog acts on: done, or a text to show under its field, or nothing to add. */
export type DialogOutcome = { readonly done: true } | { readonly done: false; readonly fieldProblem: string | null; readonly close: boolean };

const stay = (fieldProblem: string | null = null): DialogOutcome => ({ done: false, fieldProblem, close: false });

export async function createFolder(t: TFunction, parent: string, name: string): Promise<DialogOutcome> {
  try {
    const created = await api.createFolder(parent, name);
    toast.success(t("newFolder.created", { name: created.name }));
    if (parent !== useFoldane.getState().current) await api.scanFolder(parent).catch(() => undefined);
    rescan();
    return { done: true };
  } catch (error) {
    switch (api.foldaneKind(error)) {
      case "AlreadyExists":
        return stay(t("newFolder.exists"));
      case "NameInvalid":
        return stay(nameInvalidText(t, error));
      case "PathNotFound":
        toast.error(t("newFolder.parentGone"));
        return { done: false, fieldProblem: null, close: true };
      case "PermissionDenied":
        toast.error(t("errors.permission"));
        return stay();
      default:
        toast.error(t("newFolder.failed", { message: api.foldaneErrorText(error) }));
        return stay();
    }
  }
}

const nameInvalidText = (t: TFunction, error: unknown) => {
  const message = (error as { message?: unknown }).message;
  return typeof message === "string" && message !== "" ? message : t("names.invalid");
};

/** Renames the item to the trimmed text; the editor closes whatever the answer. */
export async function renameItem(t: TFunction, item: FsEntry, text: string) {
  try {
    const renamed = await api.rename(item.canonical_path, text.trim());
    toast.success(t("rename.done", { name: renamed.name }));
    useFoldane.setState({ renaming: null, selection: null });
    rescan();
  } catch (error) {
    useFoldane.setState({ renaming: null });
    switch (api.foldaneKind(error)) {
      case "AlreadyExists":
        toast.error(t("rename.exists"));
        return;
      case "NameInvalid":
        toast.error(nameInvalidText(t, error));
        return;
      case "PathNotFound":
        toast.error(t("rename.gone"));
        rescan();
        return;
      case "PermissionDenied":
        toast.error(t("errors.permission"));
        return;
      default:
        toast.error(t("rename.failed", { message: api.foldaneErrorText(error) }));
    }
  }
}

function forget(item: FsEntry) {
  if (useFoldane.getState().selection === item.canonical_path) useFoldane.setState({ selection: null });
}

/**
 * Moves the item to the trash without asking. Answers "fallback" when the trash refused it:
 * the caller then offers the permanent delete, and nothing is deleted until it is confirmed.
 */
export async function trashItem(t: TFunction, item: FsEntry): Promise<"done" | "fallback" | "failed"> {
  try {
    await api.deleteToTrash(item.canonical_path);
    toast.success(t(item.kind === "folder" ? "trash.folderDone" : "trash.fileDone", { name: item.name }));
    forget(item);
    rescan();
    return "done";
  } catch (error) {
    switch (api.foldaneKind(error)) {
      case "TrashFailed":
        toast.error(t("trash.fallback"));
        return "fallback";
      case "PathNotFound":
        toast.error(t("errors.alreadyGone"));
        rescan();
        return "failed";
      case "PermissionDenied":
        toast.error(t("errors.permission"));
        return "failed";
      default:
        toast.error(t("trash.failed", { message: api.foldaneErrorText(error) }));
        return "failed";
    }
  }
}

export async function deletePermanently(t: TFunction, item: FsEntry): Promise<DialogOutcome> {
  try {
    await api.deletePermanently(item.canonical_path);
    toast.success(t(item.kind === "folder" ? "deleteForGood.folderDone" : "deleteForGood.fileDone", { name: item.name }));
  } catch (error) {
    switch (api.foldaneKind(error)) {
      case "PathNotFound":
        toast.error(t("errors.alreadyGone"));
        break;
      case "PermissionDenied":
        toast.error(t("errors.permission"));
        return stay();
      default:
        toast.error(t("deleteForGood.failed", { message: api.foldaneErrorText(error) }));
        return stay();
    }
  }
  forget(item);
  rescan();
  return { done: true };
}

export async function setFolderColor(t: TFunction, path: string, colorName: string | null) {
  try {
    await api.setFolderColor(path, colorName);
    refreshColors();
  } catch (error) {
    toast.error(t("colors.notChanged", { message: api.foldaneErrorText(error) }));
  }
}

export async function setFolderInherit(t: TFunction, path: string, inherit: boolean) {
  try {
    await api.setFolderInherit(path, inherit);
    refreshColors();
  } catch (error) {
    toast.error(t("colors.inheritNotChanged", { message: api.foldaneErrorText(error) }));
  }
}

/** The index id by which other modules name the item, or null once the user was told it is gone. */
export async function linkableId(t: TFunction, item: FsEntry): Promise<string | null> {
  try {
    const id = item.kind === "folder" ? await api.resolveOrIndexFolder(item.canonical_path) : await api.resolveFileId(item.canonical_path);
    if (id !== null) return id;
  } catch {
    // Told below, as a missing item is.
  }
  toast.error(t("links.notFound"));
  return null;
}
