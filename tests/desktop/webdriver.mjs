// A small W3C WebDriver client over HTTP for WebKitGTK's driver (WebKitWebDriver): one
// session on a running program whose inspector server the driver reaches with --target.
import { spawn } from "node:child_process";
import { createServer } from "node:net";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const START_TIMEOUT_MS = 30_000;
const COMMAND_TIMEOUT_MS = 60_000;
const QUIT_TIMEOUT_MS = 5_000;

/** A free TCP port on 127.0.0.1 (free when asked; the caller binds it soon after). */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A WebDriver command refused by the driver; `error` is the protocol's error code. */
export class WebDriverError extends Error {
  constructor(command, error, message) {
    super(`${command}: ${error}${message ? ` (${message})` : ""}`);
    this.error = error;
  }
}

export class WebDriver {
  #base;
  #driver;
  #session = null;

  constructor(driver, port) {
    this.#driver = driver;
    this.#base = `http://127.0.0.1:${port}`;
  }

  /**
   * Starts WebKitWebDriver for the program whose inspector listens on `target` ("ip:port")
   * and opens a session on it; rejects when no session opens within `timeoutMs` (a program
   * that does not allow automation never answers the driver).
   */
  static async attach(target, { timeoutMs = START_TIMEOUT_MS } = {}) {
    const port = await freePort();
    const child = spawn("WebKitWebDriver", [`--port=${port}`, `--target=${target}`], { stdio: "ignore" });
    const driver = new WebDriver(child, port);
    try {
      await driver.#openSession(Date.now() + timeoutMs);
    } catch (error) {
      await driver.quit();
      throw error;
    }
    return driver;
  }

  async #openSession(deadline) {
    let last;
    while (Date.now() < deadline) {
      try {
        const value = await this.#send("POST", "/session", { capabilities: { alwaysMatch: {} } }, deadline - Date.now());
        this.#session = value.sessionId;
        return;
      } catch (error) {
        last = error; // the driver or the program's inspector is not listening yet
        await pause(200);
      }
    }
    throw new Error(`no WebDriver session: ${last?.message ?? "timeout"}`);
  }

  async #send(method, path, body, timeoutMs) {
    const response = await fetch(this.#base + path, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: timeoutMs === undefined ? undefined : AbortSignal.timeout(Math.max(1, timeoutMs)),
    });
    const answer = await response.json();
    if (!response.ok) throw new WebDriverError(`${method} ${path}`, answer.value?.error, answer.value?.message);
    return answer.value;
  }

  // A program that died leaves the driver waiting; the call fails instead of hanging.
  #call(method, path, body, timeoutMs = COMMAND_TIMEOUT_MS) {
    if (!this.#session) throw new Error("no WebDriver session");
    return this.#send(method, `/session/${this.#session}${path}`, body, timeoutMs);
  }

  /** Runs a function body in the page with `args`; page elements come back as references. */
  execute(script, args = []) {
    return this.#call("POST", "/execute/sync", { script, args });
  }

  /** Runs a function body whose last argument is the callback that gives its result. */
  executeAsync(script, args = []) {
    return this.#call("POST", "/execute/async", { script, args });
  }

  setScriptTimeout(ms) {
    return this.#call("POST", "/timeouts", { script: ms });
  }

  click(element) {
    return this.#call("POST", `/element/${element[ELEMENT]}/click`, {});
  }

  type(element, text) {
    return this.#call("POST", `/element/${element[ELEMENT]}/value`, { text });
  }

  /** Presses and releases each key (WebDriver key codes) on the focused element. */
  async pressKeys(keys) {
    const actions = keys.flatMap((value) => [
      { type: "keyDown", value },
      { type: "keyUp", value },
    ]);
    await this.#call("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    await this.#call("DELETE", "/actions");
  }

  /** Holds every key down in order, then lets them go in reverse order. */
  async pressChord(keys) {
    const actions = [
      ...keys.map((value) => ({ type: "keyDown", value })),
      ...[...keys].reverse().map((value) => ({ type: "keyUp", value })),
    ];
    await this.#call("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    await this.#call("DELETE", "/actions");
  }

  refresh() {
    return this.#call("POST", "/refresh", {});
  }

  /** The window's content as PNG bytes. */
  async screenshot() {
    return Buffer.from(await this.#call("GET", "/screenshot"), "base64");
  }

  /** Ends the session (the program goes on running) and the driver. */
  async quit() {
    if (this.#session) {
      try {
        await this.#call("DELETE", "", undefined, QUIT_TIMEOUT_MS);
      } catch {
        // The program may be gone already; the driver is stopped all the same.
      }
      this.#session = null;
    }
    if (this.#driver.exitCode === null && this.#driver.signalCode === null) {
      const ended = new Promise((resolve) => this.#driver.once("exit", resolve));
      this.#driver.kill("SIGTERM");
      await ended;
    }
  }
}
