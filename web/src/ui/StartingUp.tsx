// What shows while the program's code or its texts load: a spinner and no words, since the
// interface language is not known yet.
import { Loader2 } from "lucide-react";

export function StartingUp() {
  return (
    <div role="status" aria-busy="true" className="fixed inset-0 flex items-center justify-center" data-testid="starting-up">
      <Loader2 className="h-6 w-6 animate-spin text-muted" aria-hidden />
    </div>
  );
}
