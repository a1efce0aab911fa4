// The template gallery dialog: browse by category or search, pick a template, name the new
// workbook and create it; a template's Python script then becomes the workbook's setting.
import {
  Boxes, Briefcase, CalendarCheck, CalendarDays, CalendarRange, Code, FlaskConical, GanttChart, GraduationCap, Heart, Landmark,
  LayoutDashboard, LayoutTemplate, ListTodo, PiggyBank, Plane, Receipt, ReceiptText, TrendingUp, Users, Wallet, X, type LucideIcon,
} from "lucide-react";
import { Dialog } from "radix-ui";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { errorMessage } from "../../../ipc/errors";
import { Button } from "../../../ui/controls";
import * as api from "../api";
import type { Spreadsheet, TemplateSummary } from "../api";
import { type CategoryChoice, chipsOf, defaultWorkbookName, galleryView, templateDescription, templateName } from "./galleryModel";
import { TemplateThumbnail } from "./TemplateThumbnail";
import { storeTemplateScript } from "./templateScript";

const ICONS: Readonly<Record<string, LucideIcon>> = {
  GanttChart, PiggyBank, ReceiptText, Plane, CalendarDays, CalendarCheck, ListTodo, Wallet, Boxes, Receipt, Heart, Users, Code,
  LayoutDashboard, TrendingUp, Landmark, GraduationCap, FlaskConical, Briefcase, CalendarRange,
};

export interface TemplateGalleryProps {
  readonly open: boolean;
  onClose(): void;
  onCreated(workbook: Spreadsheet): void;
}

type Step = { readonly kind: "browse" } | { readonly kind: "name"; readonly template: TemplateSummary };

export function TemplateGallery({ open, onClose, onCreated }: TemplateGalleryProps) {
  const { t, i18n } = useTranslation("tabrio");
  const language = i18n.language;
  const [step, setStep] = useState<Step>({ kind: "browse" });
  const [templates, setTemplates] = useState<TemplateSummary[]>([]);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [category, setCategory] = useState<CategoryChoice>("all");
  const [search, setSearch] = useState("");
  const [name, setName] = useState("");
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    if (!open) return;
    setStep({ kind: "browse" });
    setCategory("all");
    setSearch("");
    setName("");
    setLoadError(null);
    setLoading(true);
    let live = true;
    api
      .listTemplates()
      .then((list) => live && setTemplates(list))
      .catch((error: unknown) => {
        if (!live) return;
        setLoadError(errorMessage(error));
        toast.error(errorMessage(error));
      })
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [open]);

  const choose = (template: TemplateSummary) => {
    setName(defaultWorkbookName(template, language, new Date()));
    setStep({ kind: "name", template });
  };

  const create = async (template: TemplateSummary) => {
    const trimmed = name.trim();
    if (trimmed === "") {
      toast.error(t("gallery.emptyName"));
      return;
    }
    setCreating(true);
    try {
      const made = await api.createFromTemplate(template.id, trimmed);
      void storeTemplateScript(api, made.id, template.python_script, typeof localStorage === "undefined" ? null : localStorage);
      toast.success(t("gallery.created", { name: made.name }));
      onCreated(made);
      onClose();
    } catch (error) {
      toast.error(errorMessage(error));
    } finally {
      setCreating(false);
    }
  };

  const view = galleryView(templates, category, search);
  const card = (template: TemplateSummary, order: number, large: boolean) => {
    const Icon = ICONS[template.icon] ?? LayoutTemplate;
    return (
      <li key={template.id}>
        <button
          aria-label={t("gallery.use", { name: templateName(template, language) })}
          className="flex h-full w-full flex-col gap-2 rounded border border-line bg-panel p-3 text-left hover:border-accent"
          onClick={() => choose(template)}
        >
          {template.preview ? (
            <TemplateThumbnail preview={template.preview} order={order} language={language} />
          ) : (
            <div className="flex aspect-[5/3] w-full items-center justify-center rounded bg-accent/10">
              <Icon size={40} className="text-accent" />
            </div>
          )}
          <span className="flex items-center gap-2 font-medium">
            <Icon size={16} className="shrink-0 text-accent" />
            {templateName(template, language)}
          </span>
          <span className="flex flex-wrap gap-1 text-xs">
            <span className="rounded bg-page px-1.5 py-0.5">{t(`gallery.categories.${template.category}`)}</span>
            {!large && template.featured && <span className="rounded bg-accent/15 px-1.5 py-0.5">{t("gallery.featured")}</span>}
            {template.python_script && <span className="rounded bg-page px-1.5 py-0.5">{t("gallery.script")}</span>}
          </span>
          <span className={`text-sm text-muted ${large ? "line-clamp-4" : "line-clamp-3"}`}>{templateDescription(template, language)}</span>
          <span className="text-xs text-muted">{t("gallery.sheets", { count: template.sheet_count })}</span>
        </button>
      </li>
    );
  };

  const browse = () => {
    if (loading) return <p className="text-muted">{t("gallery.loading")}</p>;
    if (loadError) return <p className="text-danger">{loadError}</p>;
    if (templates.length === 0) return <p className="text-muted">{t("gallery.none")}</p>;
    if (view.layout === "sections")
      return (
        <>
          <h3 className="font-semibold">{t("gallery.featured")}</h3>
          <ul className="grid grid-cols-3 gap-3">{view.featured.map((x, i) => card(x, i, true))}</ul>
          <h3 className="font-semibold">{t("gallery.all")}</h3>
          <ul className="grid grid-cols-4 gap-3">{view.others.map((x, i) => card(x, view.featured.length + i, false))}</ul>
        </>
      );
    if (view.cards.length === 0) return <p className="text-muted">{t("gallery.noMatch")}</p>;
    return <ul className="grid grid-cols-4 gap-3">{view.cards.map((x, i) => card(x, i, false))}</ul>;
  };

  const naming = step.kind === "name" ? step.template : null;
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && !creating && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          data-testid="template-gallery"
          className="fixed left-1/2 top-1/2 z-50 flex max-h-[90vh] w-[min(72rem,95vw)] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 overflow-auto rounded-lg bg-panel p-5 text-ink shadow-xl"
        >
          <div className="flex items-start justify-between gap-3">
            <Dialog.Title className="text-lg font-semibold">
              {naming ? t("gallery.nameTitle", { name: templateName(naming, language) }) : t("gallery.title")}
            </Dialog.Title>
            {!creating && (
              <Dialog.Close asChild>
                <button aria-label={t("gallery.close")} className="rounded p-1 hover:bg-page">
                  <X size={18} />
                </button>
              </Dialog.Close>
            )}
          </div>
          <Dialog.Description className="text-sm text-muted">{naming ? t("gallery.nameIntro") : t("gallery.intro")}</Dialog.Description>
          {naming ? (
            <div className="flex flex-col gap-3">
              <div className="max-w-xl">{naming.preview && <TemplateThumbnail preview={naming.preview} order={0} language={language} />}</div>
              <p className="text-sm">{templateDescription(naming, language)}</p>
              <p className="text-sm text-muted">{t("gallery.willCreate", { count: naming.sheet_count })}</p>
              <label className="flex flex-col gap-1 text-sm">
                <span>
                  {t("gallery.nameLabel")} <span className="text-danger">*</span>
                </span>
                <input
                  autoFocus
                  aria-label={t("gallery.nameLabel")}
                  className="rounded border border-line bg-panel px-2 py-1"
                  maxLength={200}
                  placeholder={t("gallery.namePlaceholder")}
                  value={name}
                  onChange={(e) => setName(e.target.value)}
                  onKeyDown={(e) => {
                    if (e.key === "Enter" && !creating) void create(naming);
                  }}
                />
              </label>
            </div>
          ) : (
            <>
              <div className="flex flex-wrap gap-1" role="group">
                {chipsOf(templates).map((chip) => (
                  <Button key={chip.category} variant={category === chip.category ? "primary" : "secondary"} aria-pressed={category === chip.category} onClick={() => setCategory(chip.category)}>
                    {chip.category === "all" ? t("gallery.chipAll") : t(`gallery.categories.${chip.category}`)} ({chip.count})
                  </Button>
                ))}
              </div>
              <input
                aria-label={t("gallery.searchLabel")}
                placeholder={t("gallery.searchPlaceholder")}
                className="rounded border border-line bg-panel px-2 py-1"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
              {browse()}
            </>
          )}
          <div className="flex justify-end gap-2">
            {naming ? (
              <>
                <Button variant="secondary" disabled={creating} onClick={() => setStep({ kind: "browse" })}>
                  {t("gallery.back")}
                </Button>
                <Button disabled={creating || name.trim() === ""} onClick={() => void create(naming)}>
                  {creating ? t("gallery.creating") : t("gallery.create")}
                </Button>
              </>
            ) : (
              <Button variant="secondary" onClick={onClose}>
                {t("gallery.close")}
              </Button>
            )}
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
