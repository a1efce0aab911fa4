// The disks, then the system's shortcuts and cloud folders, then the folders the user added.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { HardDrive, Usb, X } from "lucide-react";
import { toast } from "sonner";
import { chooseFolder } from "../../../ipc/dialog";
import { userFolder, type UserFolder } from "../../../ipc/paths";
import * as api from "../api";
import type { CloudFolder } from "../api";
import { lastComponent } from "../rules/paths";
import { readAddedFolders, writeAddedFolders } from "../rules/storage";
import { navigate, useFoldane } from "../store";

const SYSTEM_FOLDERS: readonly UserFolder[] = ["home", "desktop", "document", "download", "picture", "music", "video"];

export function Sidebar({ onDiskMenu }: { onDiskMenu(disk: CloudFolder, x: number, y: number): void }) {
  const { t } = useTranslation("foldane");
  const disks = useFoldane((s) => s.disks);
  const current = useFoldane((s) => s.current);
  const [clouds, setClouds] = useState<CloudFolder[]>([]);
  const [system, setSystem] = useState<{ name: UserFolder; path: string }[]>([]);
  const [added, setAdded] = useState(readAddedFolders);

  useEffect(() => {
    api.listCloudFolders().then(setClouds, () => undefined);
    // The user's folders that the system names and that exist; a missing one is left out.
    void Promise.allSettled(SYSTEM_FOLDERS.map(async (name) => ({ name, path: await userFolder(name) }))).then((found) => {
      const seen = new Set<string>();
      setSystem(
        found.flatMap((outcome) => (outcome.status === "fulfilled" && !seen.has(outcome.value.path) && seen.add(outcome.value.path) ? [outcome.value] : [])),
      );
    });
  }, []);

  async function addFolder() {
    try {
      const chosen = await chooseFolder(t("sidebar.add"));
      if (chosen === null) return;
      if (!added.includes(chosen)) {
        const next = [...added, chosen];
        setAdded(next);
        writeAddedFolders(next);
      }
      navigate(chosen);
    } catch (error) {
      toast.error(api.foldaneErrorText(error));
    }
  }

  const diskButtons = (disks ?? []).map((disk, index) => (
    <button
      key={disk.root_path}
      type="button"
      title={disk.label}
      aria-current={disk.root_path === current ? "page" : undefined}
      className="flex w-full items-center gap-2 rounded px-2 py-1 text-left text-sm hover:bg-page aria-[current]:bg-page aria-[current]:font-semibold"
      onClick={() => navigate(disk.root_path)}
      onContextMenu={(event) => {
        event.preventDefault();
        onDiskMenu(disk, event.clientX, event.clientY);
      }}
      onKeyDown={(event) => {
        if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
        event.preventDefault();
        event.stopPropagation();
        const buttons = event.currentTarget.parentElement?.querySelectorAll("button");
        const next = Math.max(0, Math.min((buttons?.length ?? 1) - 1, index + (event.key === "ArrowDown" ? 1 : -1)));
        buttons?.[next]?.focus();
      }}
    >
      {disk.kind === "usb" ? <Usb className="h-4 w-4" /> : <HardDrive className="h-4 w-4" />}
      <span className="truncate">{disk.root_path === "/" && disk.kind === "internal" ? t("sidebar.root") : disk.label}</span>
    </button>
  ));

  return (
    <nav aria-label={t("sidebar.label")} className="flex w-56 shrink-0 flex-col gap-3 overflow-auto border-r border-line p-3">
      <h2 className="text-xs font-semibold uppercase text-muted">{t("sidebar.disks")}</h2>
      {disks === null ? <p className="text-sm text-muted">{t("sidebar.detecting")}</p> : disks.length === 0 ? <p className="text-sm text-muted">{t("sidebar.noDisk")}</p> : <div>{diskButtons}</div>}
      {system.length + clouds.length > 0 && (
        <>
          <h2 className="text-xs font-semibold uppercase text-muted">{t("sidebar.shortcuts")}</h2>
          <div data-testid="foldane-shortcuts">
            {system.map(({ name, path }) => (
              <button
                key={path}
                type="button"
                title={path}
                aria-current={path === current ? "page" : undefined}
                className="w-full truncate rounded px-2 py-1 text-left text-sm hover:bg-page aria-[current]:bg-page aria-[current]:font-semibold"
                onClick={() => navigate(path)}
              >
                {t(`sidebar.system.${name}`)}
              </button>
            ))}
            {clouds.map((cloud) => (
              <button key={cloud.root_path} type="button" title={cloud.root_path} className="w-full truncate rounded px-2 py-1 text-left text-sm hover:bg-page" onClick={() => navigate(cloud.root_path)}>
                {cloud.label}
              </button>
            ))}
          </div>
        </>
      )}
      <h2 className="text-xs font-semibold uppercase text-muted">{t("sidebar.added")}</h2>
      <div>
        {added.map((path) => (
          <div key={path} className="flex items-center">
            <button type="button" title={path} className="flex-1 truncate rounded px-2 py-1 text-left text-sm hover:bg-page" onClick={() => navigate(path)}>
              {lastComponent(path)}
            </button>
            <button
              type="button"
              title={t("sidebar.remove", { path })}
              aria-label={t("sidebar.remove", { path })}
              className="rounded p-1 hover:bg-page"
              onClick={() => {
                const next = added.filter((entry) => entry !== path);
                setAdded(next);
                writeAddedFolders(next);
              }}
            >
              <X className="h-3 w-3" />
            </button>
          </div>
        ))}
        <button type="button" title={t("sidebar.addHint")} className="w-full rounded px-2 py-1 text-left text-sm text-accent hover:bg-page" onClick={() => void addFolder()}>
          {t("sidebar.add")}
        </button>
      </div>
    </nav>
  );
}
