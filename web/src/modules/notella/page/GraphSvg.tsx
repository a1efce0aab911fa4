// A small clickable graph: notes as dots with their titles, links as arrows, shared tags as
// dashed lines. A click on a note opens it.
import type { Graph } from "../graph";

const cut = (title: string) => ([...title].length > 18 ? `${[...title].slice(0, 17).join("")}…` : title);

export function GraphSvg({ graph, size, label, onOpen, testId }: { graph: Graph; size: number; label: string; onOpen(id: string): void; testId: string }) {
  const at = new Map(graph.nodes.map((node) => [node.id, node]));
  const half = size / 2 + 40;
  return (
    <svg role="img" aria-label={label} viewBox={`${-half} ${-half} ${half * 2} ${half * 2}`} className="h-auto w-full select-none" data-testid={testId}>
      <defs>
        <marker id={`${testId}-arrow`} viewBox="0 0 10 10" refX="16" refY="5" markerWidth="6" markerHeight="6" orient="auto-start-reverse">
          <path d="M 0 0 L 10 5 L 0 10 z" className="fill-current text-muted" />
        </marker>
      </defs>
      <g className="text-muted">
        {graph.edges.map((edge) => {
          const from = at.get(edge.from);
          const to = at.get(edge.to);
          if (!from || !to) return null;
          return (
            <line
              key={`${edge.from}-${edge.to}-${edge.tag ? "t" : "l"}`}
              x1={from.x}
              y1={from.y}
              x2={to.x}
              y2={to.y}
              stroke="currentColor"
              strokeWidth={1}
              strokeDasharray={edge.tag ? "3 3" : undefined}
              markerEnd={edge.tag ? undefined : `url(#${testId}-arrow)`}
            />
          );
        })}
      </g>
      {graph.nodes.map((node) => (
        <g
          key={node.id}
          role="button"
          tabIndex={0}
          aria-label={node.title}
          className="cursor-pointer"
          data-testid="graph-node"
          transform={`translate(${node.x} ${node.y})`}
          onClick={() => onOpen(node.id)}
          onKeyDown={(event) => {
            if (event.key === "Enter" || event.key === " ") onOpen(node.id);
          }}
        >
          {/* The whole label is the target, so a click at its middle lands on the note. */}
          <rect x={-48} y={node.depth === 0 ? -26 : -22} width={96} height={36} fill="transparent" />
          <circle r={node.depth === 0 ? 9 : node.depth === 1 ? 6 : 4.5} className={node.depth === 0 ? "fill-accent" : node.depth === 1 ? "fill-ink" : "fill-muted"} />
          <text y={node.depth === 0 ? -14 : -10} textAnchor="middle" className="fill-ink text-[10px]">
            {cut(node.title)}
          </text>
        </g>
      ))}
    </svg>
  );
}
