// The document view's previews: 16:9 slide cards, or the pages of the book.
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { decorationsInForce, slideOverlay, type DocumentOverlay, type OverlayShape, type SlideOverlay } from "../overlays/model";
import { OverlayDrawing } from "../overlays/OverlayDrawing";
import { sectionTitle, type DocumentSection } from "./documentNodes";
import { NodesView, RunsView } from "./NodesView";
import type { DocumentSlideTheme, ManuscriptTheme, TitlePosition } from "./themes";

/** Points on a 1280-pixel slide (960 pt wide), as a share of the card's width. */
const slidePt = (pt: number) => `${(pt * 100) / 960}cqw`;

const PLACEMENT: Record<TitlePosition, React.CSSProperties> = {
  topLeft: { justifyContent: "flex-start", alignItems: "flex-start", textAlign: "left" },
  center: { justifyContent: "center", alignItems: "center", textAlign: "center" },
  bottomLeft: { justifyContent: "flex-end", alignItems: "flex-start", textAlign: "left" },
};

export interface SlideCardProps {
  readonly section: DocumentSection;
  readonly index: number;
  readonly count: number;
  readonly theme: DocumentSlideTheme;
  /** The slide's drawing and the master's decorations, under its text; none in the editor, whose canvas draws them. */
  readonly drawing?: { readonly overlay: SlideOverlay; readonly decorations: readonly OverlayShape[] };
  /** A drawing of its own in place of `drawing`: the slideshow's, which plays the animations. */
  readonly drawingView?: ReactNode;
  readonly className?: string;
}

export function SlideCard({ section, index, count, theme, drawing, drawingView, className = "mx-auto w-full max-w-3xl rounded shadow" }: SlideCardProps) {
  // The card is the container its units measure; a container's own sizes never resolve
  // against itself, so every size in slide points is set on what it holds.
  return (
    <article aria-label={`Slide ${index + 1}`} data-testid="view-slide" className={`relative overflow-hidden ${className}`} style={{ containerType: "inline-size", aspectRatio: "16 / 9", background: `#${theme.background}`, color: `#${theme.text}` }}>
      {drawingView ?? (drawing && <OverlayDrawing overlay={drawing.overlay} decorations={drawing.decorations} />)}
      <div className="absolute inset-0 flex flex-col gap-[1cqw]" style={{ padding: "5cqw 7cqw", fontFamily: `"${theme.bodyFont}", system-ui, sans-serif`, fontSize: slidePt(theme.bodySize), lineHeight: 1.4, ...PLACEMENT[theme.titlePosition] }}>
        <h3 className="relative font-bold" style={{ color: `#${theme.accent}`, fontFamily: `"${theme.titleFont}", system-ui, sans-serif`, fontSize: slidePt(theme.titleSize) }}>
          {section.title.some((r) => r.text.trim() !== "") ? <RunsView runs={section.title} /> : `Slide ${index + 1}`}
        </h3>
        <div className="relative flex flex-col gap-[0.4em]">
          <NodesView nodes={section.content} />
        </div>
      </div>
      <span className="absolute bottom-[2%] right-[2%]" style={{ color: `#${theme.muted}`, fontSize: slidePt(12) }}>
        {index + 1} / {count}
      </span>
    </article>
  );
}

export function SlidesPreview({ sections, theme, overlays }: { sections: readonly DocumentSection[]; theme: DocumentSlideTheme; overlays: DocumentOverlay }) {
  const decorations = decorationsInForce(overlays);
  return (
    <div className="flex flex-col gap-4" data-testid="view-slides">
      {sections.map((section, i) => (
        <SlideCard key={i} section={section} index={i} count={sections.length} theme={theme} drawing={{ overlay: slideOverlay(overlays, i), decorations }} />
      ))}
    </div>
  );
}

export function BookPreview({ chapters, theme, title }: { chapters: readonly DocumentSection[]; theme: ManuscriptTheme; title: string }) {
  const { t } = useTranslation("deckaro");
  const family = theme.family === "Times" ? "Lora, Times, serif" : "Inter, Helvetica, sans-serif";
  const page: React.CSSProperties = { aspectRatio: "1 / 1.414", background: `#${theme.background}`, color: `#${theme.text}`, fontFamily: family, fontSize: `${theme.bodySize * 1.1}px`, lineHeight: theme.lineHeight, padding: `${theme.margins.top * 18}px ${theme.margins.right * 18}px ${theme.margins.bottom * 18}px ${theme.margins.left * 18}px` };
  return (
    <div className="flex flex-col gap-4" data-testid="view-book">
      <article className="mx-auto flex w-full max-w-[560px] items-center justify-center shadow" style={page}>
        <h2 className="text-center font-bold" style={{ color: `#${theme.title}`, fontSize: `${(theme.titleSize + 8) * 1.1}px` }}>{title}</h2>
      </article>
      {chapters.map((chapter, i) => (
        <article key={i} aria-label={t("view.chapterN", { n: i + 1 })} className="mx-auto flex w-full max-w-[560px] flex-col gap-[0.5em] shadow" style={page}>
          <h2 className="font-bold" style={{ color: `#${theme.title}`, textAlign: theme.titleAlign, fontSize: `${theme.titleSize * 1.1}px` }}>
            {sectionTitle(chapter, i, "") || t("view.chapterN", { n: i + 1 })}
          </h2>
          <div className="flex flex-col gap-[0.4em]" style={{ textAlign: theme.bodyAlign }}>
            <NodesView nodes={chapter.content} />
          </div>
        </article>
      ))}
    </div>
  );
}
