// Mounting a screen for tests under jsdom: React's act environment, the real i18n set-up in
// the given language, and a clean document afterwards. jsdom has no layout, so the one
// observer a checkbox asks for is stood in for.
import { act, Suspense, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { afterEach, vi } from "vitest";
import { createI18n } from "../i18n/setup";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
vi.stubGlobal(
  "ResizeObserver",
  class {
    observe() {}
    unobserve() {}
    disconnect() {}
  },
);

afterEach(() => {
  document.body.innerHTML = "";
  localStorage.clear();
});

export async function renderScreen(screen: ReactNode, language: "fr" | "en" = "fr") {
  localStorage.setItem("varelix-language", language);
  const i18n = await createI18n();
  const host = document.body.appendChild(document.createElement("div"));
  const root: Root = createRoot(host);
  await act(async () =>
    root.render(
      <I18nextProvider i18n={i18n}>
        <Suspense fallback={null}>{screen}</Suspense>
      </I18nextProvider>,
    ),
  );
  return { i18n, host, root };
}
