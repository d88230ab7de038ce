/*
 * Creates, renames and copies files through POSIX calls and std::filesystem, reporting most
 * failures as a bool plus text in `error`. Replacement follows one path: CopyDurably writes a
 * partial file beside the target, then SyncAndRename flushes it and renames it over the target.
 * Setting aside takes two calls, FreeAsideName to choose a base name and MoveAside to move the
 * files to it. No state is kept between calls.
 */
#include "engine/prefs/StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

namespace engine::prefs {

namespace fs = std::filesystem;

namespace {

std::string LocalStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  char text[32] = "unknown-time";
  // The placeholder text stays when the local time cannot be worked out, so a name can still be
  // built.
  if (::localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Syncing a file does not cover its directory entry; a rename survives a power cut only once the
// folder is synced too. An empty path, the parent of a bare file name, means the current folder.
bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// Recurses to the nearest existing ancestor, then creates downwards: with only a present, a/b/c
// makes a/b first. Folders that already exist keep their mode.
bool CreateFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  if (folder.empty() || fs::is_directory(folder, ec)) return true;
  if (!CreateFolder(folder.parent_path(), error)) return false;
  if (::mkdir(folder.c_str(), 0700) == 0) {
    ::chmod(folder.c_str(), 0700);
    return true;
  }
  if (errno != EEXIST) {
    error = "cannot create the folder " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  // Created meanwhile by someone else, or something else of that name is in the way.
  if (fs::is_directory(folder, ec)) return true;
  error = folder.string() + " is not a folder";
  return false;
}

bool CreateOwnerOnlyFile(const fs::path& file, std::string& error) {
  // Without O_TRUNC an existing file keeps its contents; only its mode is narrowed.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A link the player put in the file's place is used as it is: its target's mode is theirs.
  if (fd < 0 && errno == ELOOP) return true;
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  ::close(fd);
  return true;
}

bool IsWritable(const fs::path& path) {
  // False for a missing path too, so MayWriteFile tests existence separately.
  return ::access(path.empty() ? "." : path.c_str(), W_OK) == 0;
}

fs::path FreeAsideName(const fs::path& file) {
  std::error_code ec;
  const std::string base = file.string() + ".damaged-" + LocalStamp();
  const auto taken = [&](const std::string& name) {
    // symlink_status does not follow links, so even a dangling link counts as taken.
    return fs::exists(fs::symlink_status(name, ec)) ||
           fs::exists(fs::symlink_status(name + "-wal", ec)) ||
           fs::exists(fs::symlink_status(name + "-shm", ec));
  };
  std::string aside = base;
  // If base is taken the next tries are base-2, then base-3.
  for (int n = 2; taken(aside); ++n) aside = base + "-" + std::to_string(n);
  return aside;
}

bool MoveAside(const fs::path& from, const fs::path& to, bool main, bool journals,
               std::string& error) {
  std::error_code ec;
  if (main) {
    fs::rename(from, to, ec);
    if (ec) {
      error = "cannot set " + from.string() + " aside: " + ec.message();
      return false;
    }
  }
  // A journal left behind would be replayed into whatever takes the database's place.
  if (!journals) return true;
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path journal = from.string() + suffix;
    if (!fs::exists(fs::symlink_status(journal, ec))) continue;
    fs::rename(journal, to.string() + suffix, ec);
    if (ec) {
      error = "cannot set " + journal.string() + " aside: " + ec.message();
      return false;
    }
  }
  SyncFolder(from.parent_path());
  return true;
}

bool SyncAndRename(const fs::path& from, const fs::path& to, std::string& error) {
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  // The contents must reach the disk before the rename, or a crash could leave the final name on
  // an incomplete file.
  if (fd < 0 || ::fsync(fd) != 0) {
    error = "cannot write " + from.string() + " to the disk: " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    error = "cannot put " + to.string() + " in place: " + ec.message();
    return false;
  }
  SyncFolder(to.parent_path());
  return true;
}

bool CopyDurably(const fs::path& from, const fs::path& to, std::string& error) {
  std::ifstream in(from, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    error = "cannot read " + from.string();
    return false;
  }
  // Being in the target's folder keeps both names on one file system, which an atomic rename
  // needs.
  const fs::path partial = to.string() + ".partial";
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + partial.string() + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  size_t done = 0;
  // A write may be short: if 4 of 10 bytes go out, the next round offers the remaining 6. Zero
  // counts as failure, so the loop cannot spin.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + partial.string() + ": " + std::strerror(errno);
      ::close(fd);
      std::error_code ec;
      fs::remove(partial, ec);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return SyncAndRename(partial, to, error);
}

std::string ImmutableUri(const fs::path& file) {
  std::string uri = "file:";
  for (const char c : fs::absolute(file).string()) {
    // These characters have a meaning in a URI: an unescaped ? would start the parameters early.
    // For example # is 0x23 and becomes %23.
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      uri += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?mode=ro&immutable=1";
}

}  // namespace engine::prefs
