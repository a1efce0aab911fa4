// What the deck assistant proposes; nothing of it reaches the deck before the user accepts.
import type { Layout, RichTextDoc, SlideElement } from "../model/types";

/** How `arrange` may place a set of boxes. */
export const ARRANGE_ACTIONS = [
  "same_size",
  "same_width",
  "same_height",
  "distribute_horizontal",
  "distribute_vertical",
  "equalize_and_distribute_horizontal",
  "equalize_and_distribute_vertical",
  "align_left",
  "align_center",
  "align_right",
  "align_top",
  "align_middle",
  "align_bottom",
] as const;
export type ArrangeAction = (typeof ARRANGE_ACTIONS)[number];

export type DeckProposal =
  /** `afterSlideId` null puts the slide first. */
  | { readonly kind: "add_slide"; readonly afterSlideId: string | null; readonly layout: Layout; readonly title: string; readonly body: RichTextDoc | null }
  | { readonly kind: "set_text"; readonly slideId: string; readonly number: number; readonly objectId: string; readonly doc: RichTextDoc; readonly before: string }
  | { readonly kind: "set_notes"; readonly slideId: string; readonly number: number; readonly notes: string }
  | { readonly kind: "add_object"; readonly slideId: string; readonly number: number; readonly element: SlideElement }
  | { readonly kind: "delete_objects"; readonly slideId: string; readonly number: number; readonly objectIds: readonly string[] }
  | { readonly kind: "delete_slide"; readonly slideId: string; readonly number: number }
  | { readonly kind: "arrange"; readonly slideId: string; readonly number: number; readonly objectIds: readonly string[]; readonly action: ArrangeAction };

/** Texts sent to or taken from the model are cut here. */
export const MAX_TEXT = 20_000;

export const PENDING_STATUS = "en attente de validation par l'utilisateur";
