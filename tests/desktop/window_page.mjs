// The program window seen through WebDriver with the part of Playwright's Page and Locator
// the page flows use, so one flow runs unchanged against the harness in Chromium and
// against the real window. Locators keep Playwright's meaning where the flows rely on it:
// text and names match case-insensitively as substrings unless `exact`, actions wait until
// exactly one visible element matches (more than one is an error), and getByRole and
// getByLabel skip hidden elements.
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";

const TIMEOUT_MS = 30_000;
const POLL_MS = 50;

const KEYS = { Backspace: "\uE003", Tab: "\uE004", Enter: "\uE007", Shift: "\uE008", Control: "\uE009", Escape: "\uE00C", Delete: "\uE017", F1: "\uE031", F2: "\uE032", F5: "\uE035", End: "\uE010", Home: "\uE011", ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015" };

// Runs in the page: the elements a chain of locator steps designates, in document order,
// each with whether it is visible and enabled.
const RESOLVE = String.raw`
const [steps] = arguments;
const norm = (text) => (text ?? "").replace(/\s+/g, " ").trim();
const matches = (text, wanted, exact) =>
  exact ? norm(text) === norm(wanted) : norm(text).toLowerCase().includes(norm(wanted).toLowerCase());
const visible = (el) => {
  if (el.getClientRects().length === 0) return false;
  return getComputedStyle(el).visibility !== "hidden";
};
const hidden = (el) => !visible(el) || el.closest("[aria-hidden=true]") !== null;
const byIds = (ids) => ids.split(/\s+/).map((id) => document.getElementById(id)?.textContent ?? "").join(" ");
const accessibleName = (el) => {
  if (el.getAttribute("aria-labelledby")) return byIds(el.getAttribute("aria-labelledby"));
  if (el.getAttribute("aria-label")) return el.getAttribute("aria-label");
  if (el.tagName === "INPUT") return el.value;
  return el.textContent;
};
const labelTexts = (el) => {
  const texts = [...(el.labels ?? [])].map((label) => label.textContent);
  if (el.getAttribute("aria-labelledby")) texts.push(byIds(el.getAttribute("aria-labelledby")));
  if (el.getAttribute("aria-label")) texts.push(el.getAttribute("aria-label"));
  return texts;
};
const IMPLICIT_ROLES = {
  button: "button, input[type=button], input[type=submit], input[type=reset]",
  link: "a[href]",
  checkbox: "input[type=checkbox]",
  heading: "h1, h2, h3, h4, h5, h6",
  textbox: "input:not([type]), input[type=text], input[type=email], input[type=password], input[type=search], textarea",
};
const ofRole = (root, role) => {
  const implicit = IMPLICIT_ROLES[role];
  const found = [...root.querySelectorAll("[role]")].filter((el) => el.getAttribute("role") === role);
  if (implicit) found.push(...[...root.querySelectorAll(implicit)].filter((el) => !el.hasAttribute("role")));
  return found;
};
const SKIPPED = new Set(["SCRIPT", "STYLE", "HEAD", "TITLE", "NOSCRIPT", "HTML"]);
const withText = (root, text, exact) => {
  const found = [...root.querySelectorAll("*")].filter((el) => !SKIPPED.has(el.tagName) && matches(el.textContent, text, exact));
  const inner = new Set(found);
  // The innermost elements holding the text, as a reader points at it.
  return found.filter((el) => ![...el.children].some((child) => inner.has(child)));
};
const descend = (root, step) => {
  switch (step.kind) {
    case "css": return [...root.querySelectorAll(step.selector)];
    case "testId": return [...root.querySelectorAll("[data-testid]")].filter((el) => el.dataset.testid === step.id);
    case "role": return ofRole(root, step.role).filter((el) => !hidden(el) && (step.name === undefined || matches(accessibleName(el), step.name, step.exact)));
    case "label": return [...root.querySelectorAll("input, textarea, select, [aria-label], [aria-labelledby]")].filter((el) => !hidden(el) && labelTexts(el).some((text) => matches(text, step.text, step.exact)));
    case "text": return withText(root, step.text, step.exact);
  }
  throw new Error("unknown locator step " + step.kind);
};
let found = [document.documentElement];
for (const step of steps) {
  if (step.kind === "first") found = found.slice(0, 1);
  else if (step.kind === "hasText") found = found.filter((el) => matches(el.textContent, step.text, false));
  else found = [...new Set(found.flatMap((root) => descend(root, step)))].sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
}
// Every press the page receives from here on, so that a click can tell whether it arrived.
if (!window.__e2ePresses) {
  const presses = { count: 0, recent: [] };
  window.__e2ePresses = presses;
  addEventListener("pointerdown", (event) => {
    presses.count += 1;
    // The whole path, taken at once: the press may replace the node it hit (an icon).
    presses.recent.push(event.composedPath());
    if (presses.recent.length > 16) presses.recent.shift();
  }, true);
}
return {
  presses: window.__e2ePresses.count,
  matches: found.map((el) => ({ el, visible: visible(el), enabled: !el.disabled && el.getAttribute("aria-disabled") !== "true" })),
};
`;

// Runs in the page: whether a press since the `before`-th one landed on the element or
// inside it. (A page loaded since then makes the element a stale reference, which the caller
// takes as a click that acted.) The driver selects an option without pressing it.
const PRESSED = `
const [element, before] = arguments;
if (element.tagName === "OPTION") return true;
const { count, recent } = window.__e2ePresses;
if (count === before) return false;
return recent.slice(before - count).some((path) => path.includes(element));
`;

// Runs in the page: the field's value, and `value` as a fresh field of its type would hold it.
const SANITIZED = `
const [field, value] = arguments;
if (field.tagName !== "INPUT") return [field.value, value];
const probe = document.createElement("input");
probe.type = field.type;
probe.value = value;
return [field.value, probe.value];
`;

// What a click is tried again after: the driver refused it before pressing, or failed in a
// way that leaves open whether it pressed.
const RETRIED_CLICK_ERRORS = ["element click intercepted", "stale element reference", "element not interactable", "unknown error"];

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A function and its argument as a body WebDriver can run asynchronously. */
function asyncBody(fn) {
  return `const done = arguments[arguments.length - 1];
Promise.resolve().then(() => (${fn})(arguments[0])).then(
  (value) => done({ value: value === undefined ? null : value }),
  (error) => done({ error: String(error && error.stack || error) }));`;
}

export class WindowLocator {
  #page;
  #steps;

  constructor(page, steps) {
    this.#page = page;
    this.#steps = steps;
  }

  #then(step) {
    return new WindowLocator(this.#page, [...this.#steps, step]);
  }

  get #name() {
    return JSON.stringify(this.#steps);
  }

  locator(selector) {
    return this.#then({ kind: "css", selector });
  }
  getByTestId(id) {
    return this.#then({ kind: "testId", id });
  }
  getByRole(role, { name, exact = false } = {}) {
    return this.#then({ kind: "role", role, name, exact });
  }
  getByLabel(text, { exact = false } = {}) {
    return this.#then({ kind: "label", text, exact });
  }
  getByText(text, { exact = false } = {}) {
    return this.#then({ kind: "text", text, exact });
  }
  filter({ hasText }) {
    return this.#then({ kind: "hasText", text: hasText });
  }
  first() {
    return this.#then({ kind: "first" });
  }

  /** The matching elements, and how many presses the page had received. */
  async #resolve() {
    for (;;) {
      try {
        return await this.#page.driver.execute(RESOLVE, [this.#steps]);
      } catch (error) {
        // The page removed an element while its reference was being returned: look again.
        if (error.error !== "stale element reference") throw error;
        await pause(POLL_MS);
      }
    }
  }

  /** Waits for `accept(matches)` to hold; fails on more than one match unless `many`. */
  async #waitFor(what, accept, { many = false } = {}) {
    const deadline = Date.now() + TIMEOUT_MS;
    for (;;) {
      const resolved = await this.#resolve();
      const found = resolved.matches;
      if (!many && found.length > 1) throw new Error(`strict mode: ${found.length} elements match ${this.#name}`);
      if (accept(found)) return resolved;
      if (Date.now() > deadline) throw await this.#page.failure(`timeout waiting for ${what}: ${this.#name}`);
      await pause(POLL_MS);
    }
  }

  /** The one visible element, and how many presses the page had received when it was found. */
  async #one(what, extra = () => true) {
    const { matches, presses } = await this.#waitFor(what, (found) => found.length === 1 && found[0].visible && extra(found[0]));
    return { element: matches[0].el, presses };
  }

  /** Whether the page was pressed on `element` since its `before`-th press. */
  async #pressed(element, before) {
    try {
      return await this.#page.driver.execute(PRESSED, [element, before]);
    } catch (error) {
      // The element left the page: what the click did has happened.
      if (error.error === "stale element reference" || error.error === "no such element") return true;
      throw error;
    }
  }

  async waitFor({ state = "visible" } = {}) {
    if (state === "detached") await this.#waitFor("detached", (found) => found.length === 0, { many: true });
    else if (state === "attached") await this.#waitFor("attached", (found) => found.length === 1);
    else await this.#one("visible");
  }

  async count() {
    return (await this.#resolve()).matches.length;
  }

  /**
   * Clicks the element once it is visible and enabled: again while something covers it, and
   * again when the press never reached it. A loaded window can lose a click (the element moved
   * between the driver's measure and its press, or the driver failed before pressing).
   */
  async click() {
    const deadline = Date.now() + TIMEOUT_MS;
    for (;;) {
      const { element, presses } = await this.#one("an enabled element", (match) => match.enabled);
      let failure;
      try {
        await this.#page.driver.click(element);
        if (await this.#pressed(element, presses)) return;
      } catch (error) {
        if (!RETRIED_CLICK_ERRORS.includes(error.error)) throw error;
        if (error.error === "unknown error" && (await this.#pressed(element, presses))) return;
        failure = error;
      }
      if (Date.now() > deadline) throw failure ?? (await this.#page.failure(`the click did not reach ${this.#name}`));
      await pause(POLL_MS);
    }
  }

  /**
   * Replaces the field's content as a user would: select all, delete, type `value`. (The
   * protocol's "clear" sets the value without an input event, so a React field would put
   * its old value back.)
   */
  async fill(value) {
    const { element } = await this.#one("an editable element", (match) => match.enabled);
    await this.#page.driver.type(element, `${KEYS.Control}a${KEYS.Control}${KEYS.Backspace}${value}`);
    // The value as the field's type keeps it (an e-mail field drops outer spaces).
    const [typed, expected] = await this.#page.driver.execute(SANITIZED, [element, value]);
    if (typed !== expected) throw new Error(`fill: the field holds ${JSON.stringify(typed)}, not ${JSON.stringify(expected)}`);
  }

  /** Types `text` key by key into the element (a field or an editable region), after what it holds. */
  async pressSequentially(text) {
    const { element } = await this.#one("an editable element", (match) => match.enabled);
    await this.#page.driver.type(element, text);
  }

  async inputValue() {
    const { element } = await this.#one("an input");
    return this.#page.driver.execute("return arguments[0].value;", [element]);
  }

  async isDisabled() {
    const [match] = (await this.#waitFor("an element", (found) => found.length === 1)).matches;
    return !match.enabled;
  }
}

export class WindowPage {
  #failures;

  /** `failures`: the folder where the window is photographed when a wait fails. */
  constructor(driver, failures) {
    this.driver = driver;
    this.#failures = failures;
    this.keyboard = {
      // One key, or a chord such as "Control+Shift+A" (modifiers held while the last key is pressed).
      press: async (key) => {
        const parts = key.split("+");
        const codes = parts.map((part) => {
          if (part in KEYS) return KEYS[part];
          if (part.length === 1) return part.toLowerCase();
          throw new Error(`no WebDriver code for the key ${part}`);
        });
        if (codes.length === 1) await driver.pressKeys(codes);
        else await driver.pressChord(codes);
      },
    };
  }

  locator(selector) {
    return new WindowLocator(this, [{ kind: "css", selector }]);
  }
  getByTestId(id) {
    return new WindowLocator(this, []).getByTestId(id);
  }
  getByRole(role, options) {
    return new WindowLocator(this, []).getByRole(role, options);
  }
  getByLabel(text, options) {
    return new WindowLocator(this, []).getByLabel(text, options);
  }
  getByText(text, options) {
    return new WindowLocator(this, []).getByText(text, options);
  }

  /** An error for `message`, naming the photograph of the window taken as it happened. */
  async failure(message) {
    try {
      await mkdir(this.#failures, { recursive: true });
      const path = join(this.#failures, `${new Date().toISOString().replaceAll(":", "-")}.png`);
      await this.screenshot({ path });
      return new Error(`${message} (window: ${path})`);
    } catch {
      return new Error(message);
    }
  }

  /** Runs `fn(arg)` in the page and resolves with its (awaited) result. */
  async evaluate(fn, arg) {
    const outcome = await this.driver.executeAsync(asyncBody(fn), [arg ?? null]);
    if (outcome.error) throw new Error(`page script failed: ${outcome.error}`);
    return outcome.value;
  }

  async waitForFunction(fn, arg) {
    const deadline = Date.now() + TIMEOUT_MS;
    while (!(await this.evaluate(fn, arg))) {
      if (Date.now() > deadline) throw await this.failure(`timeout waiting for ${fn}`);
      await pause(POLL_MS);
    }
  }

  /** Reloads the page and waits until its document is complete again. */
  async reload() {
    await this.driver.refresh();
    await this.waitForFunction(() => document.readyState === "complete");
  }

  /** Writes the window's visible content as PNG (the window has no page beyond it). */
  async screenshot({ path }) {
    await writeFile(path, await this.driver.screenshot());
  }
}
