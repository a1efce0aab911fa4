// Back-end calls the page flows make beside the page: one that must succeed, and one polled
// until its reply shows the state the page was to reach.
import assert from "node:assert/strict";

/** Calls `name` and resolves with its reply, failing the flow on an error. */
export async function ok(app, name, args = {}) {
  const answer = await app.invoke(name, args);
  assert.ok(answer && "ok" in answer, `${name}: ${JSON.stringify(answer)}`);
  return answer.ok;
}

/** Polls the back end until `accept` holds of the command's reply; resolves with it. */
export async function until(app, name, args, accept) {
  for (let i = 0; i < 100; i++) {
    const reply = await ok(app, name, args);
    if (accept(reply)) return reply;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${name} never reached the expected state`);
}
