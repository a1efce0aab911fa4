// A search extract with its matched words highlighted.
import { snippetParts } from "../markdown";

export function Snippet({ text }: { text: string }) {
  return (
    <span className="text-xs text-muted" data-testid="note-snippet">
      {snippetParts(text).map((part, index) =>
        part.hit ? (
          <mark key={index} className="rounded bg-accent/20 px-0.5 text-ink">
            {part.text}
          </mark>
        ) : (
          <span key={index}>{part.text}</span>
        ),
      )}
    </span>
  );
}
