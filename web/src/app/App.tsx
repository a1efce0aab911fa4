// First page of the application frame; the start-up gate and the screens replace it.
export function App() {
  return (
    <main data-testid="app-ready" style={{ fontFamily: "system-ui, sans-serif", padding: "2rem" }}>
      <h1>VARELIX</h1>
      <p>Démarrage…</p>
    </main>
  );
}
