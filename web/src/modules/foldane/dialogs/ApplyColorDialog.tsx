// Gives a folder's colour to its indexed sub-folders, keeping or replacing their own colours.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button } from "../../../ui/controls";
import * as api from "../api";
import type { DescendantCounts, FolderColor, FsEntry } from "../api";
import { useShade } from "../page/shades";
import { refreshColors } from "../store";
import { Modal } from "../../../ui/Modal";

type Counting = { readonly state: "counting" } | { readonly state: "failed"; readonly text: string } | { readonly state: "counted"; readonly counts: DescendantCounts };

export function ApplyColorDialog({ item, color, onClose }: { item: FsEntry; color: FolderColor; onClose(): void }) {
  const { t } = useTranslation("foldane");
  const shade = useShade();
  const [counting, setCounting] = useState<Counting>({ state: "counting" });
  const [applying, setApplying] = useState(false);
  const colorName = t(`colors.${color.name}`, { defaultValue: color.name });

  useEffect(() => {
    let fresh = true;
    api.countDescendants(item.canonical_path).then(
      (counts) => fresh && setCounting({ state: "counted", counts }),
      (error: unknown) => fresh && setCounting({ state: "failed", text: api.foldaneErrorText(error) }),
    );
    return () => {
      fresh = false;
    };
  }, [item.canonical_path]);

  async function apply(overrideExisting: boolean) {
    setApplying(true);
    try {
      const result = await api.applyColorToDescendants(item.canonical_path, color.name, overrideExisting);
      const applied = result.applied === 0 ? t("applyColor.noneApplied") : t("applyColor.applied", { count: result.applied });
      toast.success(result.applied > 0 && result.skipped > 0 ? `${applied}${t("applyColor.skipped", { count: result.skipped })}` : applied);
      refreshColors();
      onClose();
    } catch (error) {
      toast.error(t("applyColor.failed", { message: api.foldaneErrorText(error) }));
      setApplying(false);
    }
  }

  const total = counting.state === "counted" ? counting.counts.total : null;
  return (
    <Modal
      title={
        <>
          <span aria-hidden className="h-3 w-3 rounded-full" style={{ background: shade(color) }} />
          {t("applyColor.title", { color: colorName })}
        </>
      }
      description={t("applyColor.parent", { name: item.name })}
      onDismiss={applying ? undefined : onClose}
    >
      {counting.state === "counting" && <p className="text-sm text-muted">{t("applyColor.counting")}</p>}
      {counting.state === "failed" && (
        <p role="alert" className="text-sm text-danger">
          {counting.text}
        </p>
      )}
      {total === 0 && <p className="text-sm">{t("applyColor.noSubfolder")}</p>}
      {counting.state === "counted" && total !== 0 && (
        <div className="flex flex-col gap-2 text-sm">
          <p>
            <strong>{total}</strong>
            {t("applyColor.affected", { count: total ?? 0 })}
          </p>
          {counting.counts.with_color > 0 && (
            <p>
              <strong>{counting.counts.with_color}</strong>
              {t("applyColor.alreadyColored", { count: counting.counts.with_color })}
            </p>
          )}
          <p className="text-muted">{t("applyColor.hint")}</p>
        </div>
      )}
      <div className="flex flex-wrap justify-end gap-2">
        <Button variant="secondary" disabled={applying} onClick={onClose}>
          {t("actions.cancel")}
        </Button>
        {total !== 0 && (
          <>
            <Button variant="secondary" disabled={counting.state !== "counted" || applying} onClick={() => void apply(false)}>
              {applying ? "…" : t("applyColor.keep")}
            </Button>
            <Button disabled={counting.state !== "counted" || applying} onClick={() => void apply(true)}>
              {applying ? t("applyColor.applying") : t("applyColor.replace")}
            </Button>
          </>
        )}
      </div>
    </Modal>
  );
}
