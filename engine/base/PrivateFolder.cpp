#include "engine/base/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace engine {

bool CreatePrivateFolders(const std::filesystem::path& folder, std::error_code& ec) {
  ec.clear();
  std::vector<std::filesystem::path> missing;
  std::filesystem::path start = folder.lexically_normal();
  if (!start.has_filename()) start = start.parent_path();  // "a/b/" names "a/b"
  for (std::filesystem::path p = start; !p.empty(); p = p.parent_path()) {
    if (std::filesystem::exists(p, ec)) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  if (ec) return false;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      ec = std::error_code(errno, std::generic_category());
      return false;
    }
  }
  if (std::filesystem::is_directory(folder, ec)) return true;
  // Something else has the name (a file, say): that is what is wrong, not "Success".
  if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
  return false;
}

}  // namespace engine
