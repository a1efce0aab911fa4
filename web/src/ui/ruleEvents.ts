// The rule events other modules raise (a document or an action was created) and the switch
// that silences them while a rule runs, so that what a rule creates never sets off more rules.

export const TRIGGERS = ["manual", "onMailReceived", "onScrivaDocumentCreated", "onActionCreated", "onEventCreated", "daily"] as const;
export type Trigger = (typeof TRIGGERS)[number];

/** Names (letters, digits, "_" and ".") to texts. */
export type Variables = Readonly<Record<string, string>>;

type Subscriber = (trigger: Trigger, variables: Variables) => void;

const subscribers = new Set<Subscriber>();
let suppressed = false;

export function emitCadenzoEvent(trigger: Trigger, variables: Variables): void {
  if (suppressed) return;
  for (const subscriber of [...subscribers]) subscriber(trigger, variables);
}

export function subscribeCadenzo(callback: Subscriber): () => void {
  subscribers.add(callback);
  return () => void subscribers.delete(callback);
}

/** Runs `task` with events silenced, and restores the previous state afterwards, failure or not. */
export async function withSuppressedEvents<T>(task: () => Promise<T>): Promise<T> {
  const previous = suppressed;
  suppressed = true;
  try {
    return await task();
  } finally {
    suppressed = previous;
  }
}
