// Lets a target exist before any of its real sources do.
