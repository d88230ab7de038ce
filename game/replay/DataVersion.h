#pragma once

#include <filesystem>
#include <string>

namespace tessaro {

// The version of the play data in `folder`: a hash of every file that shapes a run (the
// tuning, the levels and the texts; not services.json, which says where the services are).
// 16 lowercase hex digits; the same bytes give the same version on every platform.
std::string DataVersion(const std::filesystem::path& folder);

}  // namespace tessaro
