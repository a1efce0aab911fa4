// How a statement reaches the session tenant's file rows by path. There is no index on the
// path alone: the unique key (tenant_id, disk_id, canonical_path) answers instead, one search
// per disk of the tenant, and a tenant has a handful of disks. Files are only ever written
// under a disk of their own tenant, so naming the tenant's disks leaves out no row.
#pragma once

namespace varelix::foldane {

inline constexpr char TENANT_FILES[] =
    "tenant_id = :tenant AND disk_id IN (SELECT id FROM foldane_disks WHERE tenant_id = :tenant)";

} // namespace varelix::foldane
