#pragma once

#include <filesystem>
#include <system_error>

namespace engine {

// Creates `folder` and every missing folder on the way to it, each for its owner only (0700):
// they hold the player's progress and log. Folders that exist already keep their rights (one
// the player named or shares is theirs to set). False, with `ec` set, when one cannot be made.
bool CreatePrivateFolders(const std::filesystem::path& folder, std::error_code& ec);

}  // namespace engine
