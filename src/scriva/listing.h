// The tenant's documents as lists: the live ones, most recently changed first, or the trash,
// most recently removed first; the heads leave the editor content out (it may reach 64 MiB).
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "scriva/document.h"

#include <expected>
#include <vector>

namespace varelix::scriva {

enum class ListScope { Live, Trash };
enum class ListContent { Full, HeadsOnly }; // HeadsOnly: content_json is "" and is never read

[[nodiscard]] std::expected<std::vector<Document>, CommandError> list_documents(db::TenantScopedConn& conn,
                                                                                ListScope scope,
                                                                                ListContent content);

} // namespace varelix::scriva
