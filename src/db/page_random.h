// The random bytes the cipher writes into every page it encrypts (the page's IV and the
// rest of its reserve), drawn from the library's own generator a few thousand bytes at a
// time. Drawn page by page, each page paid for a locked generator call, which also asks the
// kernel for the process id, and that cost as much as encrypting the page.
#pragma once

namespace varelix::db {

// Puts the batched draw in front of the cipher's generator, once per process; must run
// before the first database is opened (opening a connection calls it). False when the
// cipher has no generator to batch, in which case its own draw stays.
bool install_batched_page_random();

} // namespace varelix::db
