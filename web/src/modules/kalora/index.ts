// What other modules use of the calendar: creating events.
export { createEvent } from "./api";
