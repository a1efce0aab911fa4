// Questions the panel puts to the user while a request or an outside call waits for the
// answer, one at a time in the order asked. Leaving the panel answers each with its fallback.
import { useCallback, useEffect, useRef, useState } from "react";

export interface PendingQuestion<Q> {
  readonly id: number;
  readonly question: Q;
  answer(value: string): void;
}

export function useQuestions<Q>() {
  const [queue, setQueue] = useState<readonly PendingQuestion<Q>[]>([]);
  const open = useRef(new Map<number, (value: string) => void>());
  const next = useRef(0);

  const ask = useCallback(<A extends string>(question: Q, fallback: A): Promise<A> => {
    const id = ++next.current;
    return new Promise<A>((resolve) => {
      const settle = (value: string) => {
        if (!open.current.delete(id)) return;
        setQueue((q) => q.filter((p) => p.id !== id));
        resolve(value as A);
      };
      open.current.set(id, () => settle(fallback));
      setQueue((q) => [...q, { id, question, answer: settle }]);
    });
  }, []);

  useEffect(() => {
    const pending = open.current;
    return () => [...pending.values()].forEach((fallback) => fallback(""));
  }, []);

  return { current: queue[0] ?? null, ask };
}
