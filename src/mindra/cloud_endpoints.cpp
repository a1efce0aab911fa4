/*
 * Keeps one process-wide set of provider addresses behind a mutex; readers take a copy and writers
 * replace the whole set, so no reader sees a half-changed pair.
 */
#include "mindra/cloud_endpoints.h"

#include <mutex>
#include <utility>

namespace varelix::mindra {

namespace {
std::mutex endpoints_mutex;
CloudEndpoints current_endpoints;
} // namespace

CloudEndpoints cloud_endpoints() {
    std::lock_guard lock(endpoints_mutex);
    return current_endpoints;
}

void set_cloud_endpoints(CloudEndpoints endpoints) {
    std::lock_guard lock(endpoints_mutex);
    current_endpoints = std::move(endpoints);
}

} // namespace varelix::mindra
