// "Texte": the look of the words. While a box is open these act on its selected text;
// otherwise on the whole text of every selected box.
import type { EditorView } from "prosemirror-view";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { FONT_FAMILIES } from "../../model/themes";
import type { DeckDocument, RichTextDoc, ShapeElement, Slide, TextElement, VAlign } from "../../model/types";
import { updateElement } from "../../ops/elements";
import { isLinkTarget, markActive, setAlign, setLink, setTextStyle, toggleList, toggleSimpleMark } from "../richText/commands";
import { everyRunHas, setAlignEverywhere, setTextStyleEverywhere, toggleListEverywhere, toggleMarkEverywhere, type TextAlign } from "../richText/format";
import { KEEPS_EDITING } from "../richText/RichTextBox";
import { slideTextSchema } from "../richText/schema";
import { field, section } from "./controls";

export const TEXT_SIZES = [10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 44, 54, 66, 80] as const;
const MARKS = ["bold", "italic", "underline"] as const;
const ALIGNS: readonly TextAlign[] = ["left", "center", "right", "justify"];
const GROUPS = ["a11y", "sans", "serif", "mono", "display"] as const;

export interface TextSectionProps {
  readonly deck: DeckDocument;
  readonly slide: Slide;
  readonly elements: readonly (TextElement | ShapeElement)[];
  readonly view: EditorView | null;
  onChange(deck: DeckDocument): void;
  onMessage(text: string): void;
}

/** A link on the selected words of the open box. */
function LinkField({ view, onMessage }: { view: EditorView; onMessage(text: string): void }) {
  const { t } = useTranslation("deckaro");
  const [href, setHref] = useState("");
  const apply = (target: string | null) => {
    if (view.state.selection.empty) return onMessage(t("textPanel.linkNoSelection"));
    if (target !== null && !isLinkTarget(target)) return onMessage(t("textPanel.linkInvalid"));
    setLink(target)(view.state, view.dispatch);
    view.focus();
  };
  return (
    <div className="flex gap-1">
      <input type="url" aria-label={t("textPanel.linkAddress")} placeholder="https://" className={`${field} min-w-0 flex-1`} value={href} onChange={(e) => setHref(e.target.value)} />
      <button type="button" className={field} onMouseDown={(e) => e.preventDefault()} onClick={() => apply(href)}>{t("textPanel.link")}</button>
      <button type="button" className={field} onMouseDown={(e) => e.preventDefault()} onClick={() => apply(null)}>{t("textPanel.unlink")}</button>
    </div>
  );
}

export function TextSection({ deck, slide, elements, view, onChange, onMessage }: TextSectionProps) {
  const { t } = useTranslation("deckaro");
  const docs = elements.map((e) => e.doc ?? { type: "doc", content: [{ type: "paragraph" }] });
  const everywhere = (edit: (doc: RichTextDoc) => RichTextDoc) =>
    onChange(elements.reduce((d, e, i) => updateElement(d, slide.id, e.id, { doc: edit(docs[i]) }), deck));
  // A button gives the focus straight back to the box; a list or colour picker keeps it while open.
  const run = (command: ReturnType<typeof toggleSimpleMark>, whole: (doc: RichTextDoc) => RichTextDoc, refocus = true) => {
    if (view) {
      command(view.state, view.dispatch);
      if (refocus) view.focus();
    } else everywhere(whole);
  };
  const style = (attr: "color" | "fontSize" | "fontFamily", value: string | null) =>
    run(setTextStyle(attr, value), (doc) => setTextStyleEverywhere(doc, attr, value), false);
  const pressed = (mark: (typeof MARKS)[number]) => (view ? markActive(view.state, slideTextSchema.marks[mark]) : docs.every((d) => everyRunHas(d, mark)));
  // Buttons keep the focus in the open box, so its selection survives the click.
  const keep = { onMouseDown: (e: { preventDefault(): void }) => e.preventDefault() };
  const vAlign = elements[0]?.vAlign ?? "";
  return (
    <fieldset className={section} {...{ [KEEPS_EDITING]: "" }} data-testid="text-section">
      <legend>{t("textPanel.title")}</legend>
      <select aria-label={t("textPanel.font")} className={field} defaultValue="" onChange={(e) => style("fontFamily", e.target.value || null)}>
        <option value="">{t("textPanel.themeFont")}</option>
        {GROUPS.map((g) => (
          <optgroup key={g} label={t(`textPanel.groups.${g}`)}>
            {FONT_FAMILIES.filter((f) => f.group === g).map((f) => (
              <option key={f.key} value={f.value}>{f.label}</option>
            ))}
          </optgroup>
        ))}
      </select>
      <select aria-label={t("textPanel.size")} className={field} defaultValue="" onChange={(e) => style("fontSize", e.target.value ? `${e.target.value}pt` : null)}>
        <option value="">{t("textPanel.auto")}</option>
        {TEXT_SIZES.map((s) => (
          <option key={s} value={s}>{s} pt</option>
        ))}
      </select>
      <div className="flex flex-wrap gap-1">
        {MARKS.map((m) => (
          <button key={m} type="button" className={field} aria-pressed={pressed(m)} {...keep} onClick={() => run(toggleSimpleMark(m), (doc) => toggleMarkEverywhere(doc, m))}>
            {t(`textPanel.${m}`)}
          </button>
        ))}
        {ALIGNS.map((a) => (
          <button key={a} type="button" className={field} {...keep} onClick={() => run(setAlign(a), (doc) => setAlignEverywhere(doc, a))}>
            {t(`textPanel.align.${a}`)}
          </button>
        ))}
        {(["bulletList", "orderedList"] as const).map((k) => (
          <button key={k} type="button" className={field} {...keep} onClick={() => run(toggleList(k), (doc) => toggleListEverywhere(doc, k))}>
            {t(`textPanel.${k}`)}
          </button>
        ))}
      </div>
      {view && <LinkField view={view} onMessage={onMessage} />}
      <label className="flex items-center gap-1">
        {t("textPanel.color")}
        <input type="color" className={field} onChange={(e) => style("color", e.target.value)} />
      </label>
      <label className="flex flex-col">
        {t("textPanel.vAlign")}
        <select className={field} value={vAlign} onChange={(e) => onChange(elements.reduce((d, el) => updateElement(d, slide.id, el.id, { vAlign: (e.target.value || undefined) as VAlign | undefined }), deck))}>
          <option value="">{t("textPanel.vAuto")}</option>
          {(["top", "middle", "bottom"] as const).map((v) => (
            <option key={v} value={v}>{t(`textPanel.v.${v}`)}</option>
          ))}
        </select>
      </label>
      <p className="text-xs text-muted">{view ? t("textPanel.hintEditing") : t("textPanel.hintWhole")}</p>
    </fieldset>
  );
}
