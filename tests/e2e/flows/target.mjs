// Where the page flows of this folder run. The same flow drives either the front end served
// by varelix-harness in Debian's Chromium (VARELIX_E2E_TARGET unset or "harness":
// tests/e2e/run.sh), or the real program window through WebKitGTK's WebDriver
// (VARELIX_E2E_TARGET=window: tests/desktop/run.sh, under a virtual display and a session
// bus). Both give a page with the same Playwright calls; a module page adds its main path
// to the flows as a new `<module>.e2e.mjs` file here.
import { join } from "node:path";
import { launchBrowser, repoRoot, startHarness } from "../harness.mjs";
import { CRASH_RECORD, logPath, startWindowApp } from "../../desktop/window_app.mjs";

export const TARGET = process.env.VARELIX_E2E_TARGET ?? "harness";
if (!["harness", "window"].includes(TARGET)) throw new Error(`unknown VARELIX_E2E_TARGET ${TARGET}`);
export { CRASH_RECORD, logPath };

const buildDir = () => process.env.VARELIX_BUILD_DIR ?? join(repoRoot, "build");

/** Where a suite keeps its screenshots, one folder per target. */
export const shotsDir = (suite) => join(repoRoot, "artifacts", TARGET === "window" ? "desktop" : "e2e", suite);

let browser;

async function startHarnessApp(dataHome, harnessOptions) {
  const harness = await startHarness({ dataHome, options: harnessOptions });
  browser ??= await launchBrowser({ locale: "fr-FR", viewport: { width: 1200, height: 900 } });
  const page = await browser.context.newPage();
  const calls = [];
  page.on("request", (sent) => {
    const path = new URL(sent.url()).pathname;
    if (path.startsWith("/invoke/")) calls.push(decodeURIComponent(path.slice("/invoke/".length)));
  });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`${harness.url}/?token=${harness.token}`);
  return {
    page,
    invoke: async (name, args = {}) => (await harness.invoke(name, args)).body,
    calls: async () => [...calls],
    /** Stands in for a launch of the program with `files` while it runs. */
    async secondLaunch(files, cwd = process.cwd()) {
      const reply = await fetch(`${harness.url}/second-launch`, {
        method: "POST",
        headers: { Authorization: `Bearer ${harness.token}`, "Content-Type": "application/json" },
        body: JSON.stringify({ arguments: ["varelix", ...files], working_folder: cwd }),
      });
      if (!reply.ok) throw new Error(`second launch: ${reply.status} ${await reply.text()}`);
    },
    async stop() {
      await page.close();
      await harness.stop();
      if (errors.length > 0) throw new Error(`page errors: ${errors.join("; ")}`);
      return harness.exited;
    },
  };
}

/**
 * Starts the program on `dataHome` (kept across a stop and a new start) and resolves with
 * `{page, invoke(name, args) -> {ok} | {err}, calls() -> command names since the start,
 * secondLaunch(files, cwd) -> a launch with those files while it runs, stop() -> {code, signal}}`, the page showing the program's first screen. `harnessOptions`
 * are handed to the harness's command line (the program window takes none).
 */
export function startApp(dataHome, harnessOptions = []) {
  if (TARGET === "window") {
    const failures = join(repoRoot, "artifacts", "desktop", "failures");
    return startWindowApp(dataHome, { program: join(buildDir(), "varelix"), failures });
  }
  return startHarnessApp(dataHome, harnessOptions);
}

/** Ends what the flows share (the browser); call once in the suite's `after`. */
export async function closeTargets() {
  await browser?.close();
  browser = undefined;
}

/** `call(name, args)` on a started app: the command's answer, or a throw naming its error. */
export const commandCaller = (app) => async (name, args) => {
  const answer = await app.invoke(name, args);
  if (!answer || !("ok" in answer)) throw new Error(`${name}: ${JSON.stringify(answer)}`);
  return answer.ok;
};
