// Writing profiles of a document: any subset of three, switched one at a time.
import type { WritingProfile } from "../api";

export const WRITING_PROFILES = ["romancier", "influenceur", "academique"] as const satisfies readonly WritingProfile[];

/** The set to send when the user switches `profile`: on when it was off, off when it was on. */
export function toggledProfiles(active: readonly WritingProfile[], profile: WritingProfile): WritingProfile[] {
  return active.includes(profile) ? active.filter((entry) => entry !== profile) : [...active, profile];
}
