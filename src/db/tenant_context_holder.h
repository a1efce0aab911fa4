// Managed state holding the tenant context of the open session (empty until a login).
#pragma once

namespace varelix {

struct TenantContextHolder {};

} // namespace varelix
