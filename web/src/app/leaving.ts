// Leaving the frame for the profile page: pending saves are written first, and work that no
// save can write (an edited PDF held in memory) is named in a question before the frame goes.
// The profile opens in place, so what the pages hold stays for the return.
import { create } from "zustand";
import { setProfileView } from "./gate";
import { unsavedWork } from "./moduleContract";
import { flushPendingSaves } from "./pendingSaves";

interface LeaveQuestion {
  /** The unsaved work, one name per module. */
  readonly what: readonly string[];
  /** What the answer decides: leaving for the profile, or opening a target in its place. */
  readonly purpose: UnsavedPurpose;
  answer(leave: boolean): void;
}

export type UnsavedPurpose = "leave" | "replace";

export const useLeaveQuestion = create<{ question: LeaveQuestion | null }>(() => ({ question: null }));

/**
 * Asks whether to go on despite `what`; resolves with the answer. A newer question answers the
 * one still shown with no.
 */
export function askAboutUnsaved(what: readonly string[], purpose: UnsavedPurpose): Promise<boolean> {
  useLeaveQuestion.getState().question?.answer(false);
  return new Promise((resolve) =>
    useLeaveQuestion.setState({
      question: {
        what,
        purpose,
        answer: (leave) => {
          useLeaveQuestion.setState({ question: null });
          resolve(leave);
        },
      },
    }),
  );
}

/** Flushes the pending saves, then asks when work is left unsaved; true when the frame may go. */
export async function mayLeaveFrame(): Promise<boolean> {
  await flushPendingSaves();
  const what = unsavedWork();
  return what.length === 0 || askAboutUnsaved(what, "leave");
}

/** Opens the profile page (at a section, when named) once the frame may be left. */
export async function openProfile(section?: string): Promise<void> {
  if (await mayLeaveFrame()) setProfileView(true, section);
}
