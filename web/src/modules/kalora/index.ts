// What other modules use of the calendar: creating and searching events.
export { createEvent, searchEvents } from "./api";
