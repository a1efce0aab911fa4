// The real program under test: `varelix --automation` on a data home, its main window driven
// through WebKitWebDriver. Needs a display and a session bus (tests/desktop/run.sh provides
// both). The back end's debug records (VARELIX_LOG=debug) name every command the window
// calls.
import { spawn } from "node:child_process";
import { readFile } from "node:fs/promises";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { WebDriver, freePort } from "./webdriver.mjs";
import { WindowPage } from "./window_page.mjs";

const IDENTIFIER = "app.varelix.desktop";
const CALL_RECORD = /appel de la fenêtre main : (\S+)$/;
/** The record the crash hook writes before the process dies of a fault. */
export const CRASH_RECORD = "plantage";

export const logPath = (dataHome) => join(dataHome, IDENTIFIER, "journaux", "varelix.log");

async function logLines(dataHome) {
  try {
    return (await readFile(logPath(dataHome), "utf8")).split("\n");
  } catch {
    return [];
  }
}

/** The processes started by `pid` and by those, found while it runs. */
function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The parent is the second field after the parenthesised name, which may hold spaces.
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(Number(entry), parent);
    } catch {
      // Ended while listed.
    }
  }
  const found = [];
  const visit = (parent) => {
    for (const [id, of] of parents) {
      if (of !== parent) continue;
      found.push(id);
      visit(id);
    }
  };
  visit(pid);
  return found;
}

async function processesGone(pids, timeoutMs = 10_000) {
  // A process that ended but was not yet reaped writes nothing any more.
  const alive = (pid) => {
    try {
      return !/^\d+ \(.*\) Z/s.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
    } catch {
      return false;
    }
  };
  for (const started = Date.now(); pids.some(alive) && Date.now() - started < timeoutMs; ) await new Promise((done) => setTimeout(done, 25));
}

/**
 * Starts the program on `dataHome` and attaches a WebDriver session to its window; resolves
 * once the page is loaded. `args` are the program's arguments (`--automation` allows the
 * session; without it the attach fails); `failures` is the folder for the photographs of
 * failed waits.
 */
export async function startWindowApp(dataHome, { program, failures, args = ["--automation"], attachTimeoutMs } = {}) {
  const inspector = `127.0.0.1:${await freePort()}`;
  const child = spawn(program, args, {
    env: { ...process.env, XDG_DATA_HOME: dataHome, VARELIX_LOG: "debug", WEBKIT_INSPECTOR_SERVER: inspector },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  const callsBefore = (await logLines(dataHome)).length;

  // WebKit's own processes outlive the program by a moment and still write into the data
  // home as they go: a stop waits for them too, so the folder can be removed after it.
  const stop = async (signal = "SIGTERM") => {
    const helpers = descendants(child.pid);
    if (child.exitCode === null && child.signalCode === null) child.kill(signal);
    const ended = await exited;
    await processesGone(helpers);
    return ended;
  };

  let driver;
  try {
    driver = await WebDriver.attach(inspector, { timeoutMs: attachTimeoutMs });
    await driver.setScriptTimeout(30_000);
  } catch (error) {
    await stop("SIGKILL");
    throw error;
  }
  const page = new WindowPage(driver, failures);
  await page.waitForFunction(() => document.readyState === "complete");

  return {
    page,
    pid: child.pid,
    stderr: () => stderr,
    /** Calls a command as the page's transport does; the answer {ok} or {err}. */
    invoke: (name, args = {}) =>
      page.evaluate(({ name, args }) => window.webkit.messageHandlers.invoke.postMessage({ cmd: name, args }), { name, args }),
    /** The names of the commands the window called since this start. */
    calls: async () =>
      (await logLines(dataHome))
        .slice(callsBefore)
        .map((line) => CALL_RECORD.exec(line)?.[1])
        .filter(Boolean),
    /**
     * Launches the program again with `files` from `cwd`, as a desktop does when the user opens
     * them while it runs: the launch hands them to this instance and ends.
     */
    async secondLaunch(files, cwd = process.cwd()) {
      const again = spawn(program, files, { cwd, env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: "ignore" });
      const { code } = await new Promise((resolve) => again.once("exit", (exitCode) => resolve({ code: exitCode })));
      if (code !== 0) throw new Error(`second launch ended with ${code}`);
    },
    /** Ends the session and the program with `signal`; resolves with {code, signal}. */
    async stop(signal = "SIGTERM") {
      await driver.quit();
      return stop(signal);
    },
  };
}
