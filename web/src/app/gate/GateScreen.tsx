// The frame of the screens shown before the application: a centred column with the
// language and theme controls in the corner.
import type { ReactNode } from "react";
import { LanguageSwitch, ThemeCycleButton } from "../../ui/PreferenceSwitches";

export function GateScreen({ children, testId }: { children: ReactNode; testId: string }) {
  return (
    <div className="min-h-full bg-page font-ui text-ink" data-testid={testId}>
      <div className="flex justify-end gap-1 p-3">
        <LanguageSwitch />
        <ThemeCycleButton />
      </div>
      <main className="mx-auto flex max-w-xl flex-col gap-6 px-4 pb-12">{children}</main>
    </div>
  );
}
