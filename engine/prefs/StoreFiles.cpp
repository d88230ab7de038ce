#include "engine/prefs/StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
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
  if (::localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t LittleEndian32(const unsigned char* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The running checksum of SQLite's write-ahead journal: pairs of 32-bit words, in the byte order
// the journal's magic number names.
struct JournalChecksum {
  bool bigEndian = true;
  uint32_t s1 = 0;
  uint32_t s2 = 0;

  void Add(const unsigned char* data, size_t size) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
      const uint32_t x0 = bigEndian ? BigEndian32(data + i) : LittleEndian32(data + i);
      const uint32_t x1 = bigEndian ? BigEndian32(data + i + 4) : LittleEndian32(data + i + 4);
      s1 += x0 + s2;
      s2 += x1 + s1;
    }
  }
  bool Matches(const unsigned char* stored) const {
    return BigEndian32(stored) == s1 && BigEndian32(stored + 4) == s2;
  }
};

constexpr size_t kJournalHeader = 32;
constexpr size_t kFrameHeader = 24;
constexpr uint32_t kJournalVersion = 3007000;
constexpr size_t kIdentityOffset = 60;  // the user version in a database header

std::string Bytes(uintmax_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

}  // namespace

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
  return ::access(path.empty() ? "." : path.c_str(), W_OK) == 0;
}

fs::path FreeAsideName(const fs::path& file) {
  std::error_code ec;
  const std::string base = file.string() + ".damaged-" + LocalStamp();
  const auto taken = [&](const std::string& name) {
    return fs::exists(fs::symlink_status(name, ec)) ||
           fs::exists(fs::symlink_status(name + "-wal", ec)) ||
           fs::exists(fs::symlink_status(name + "-shm", ec));
  };
  std::string aside = base;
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
  const fs::path partial = to.string() + ".partial";
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + partial.string() + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  size_t done = 0;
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

std::optional<DatabaseHeader> ReadDatabaseHeader(const fs::path& file) {
  std::array<unsigned char, 100> header{};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
  if (std::memcmp(header.data(), "SQLite format 3", 16) != 0) return std::nullopt;
  DatabaseHeader result;
  result.pageSize = (uint32_t{header[16]} << 8) | header[17];
  if (result.pageSize == 1) result.pageSize = 65536;
  result.identity = BigEndian32(header.data() + kIdentityOffset);
  return result;
}

JournalFinding InspectJournal(const fs::path& file) {
  std::error_code ec;
  const fs::path journal = file.string() + "-wal";
  const uintmax_t size = fs::file_size(journal, ec);
  if (ec || size == 0) return {};
  const uintmax_t mainSize = fs::file_size(file, ec);
  if (ec || mainSize == 0) {
    return {JournalVerdict::kStray, "a journal of " + Bytes(size) + " whose database is " +
                                        (ec ? std::string("missing") : std::string("empty"))};
  }
  if (size > (uintmax_t{64} << 20)) {
    return {JournalVerdict::kDamaged, "a journal of " + Bytes(size) + ", far more than we write"};
  }
  std::ifstream in(journal, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return {JournalVerdict::kDamaged, "a journal of " + Bytes(size) + " that cannot be read"};
  }
  const auto damaged = [&](const std::string& why) {
    return JournalFinding{JournalVerdict::kDamaged, "a journal of " + Bytes(size) + " " + why};
  };
  if (size < kJournalHeader) return damaged("that is too short to be one");
  const uint32_t magic = BigEndian32(bytes.data());
  if ((magic & ~1u) != 0x377f0682u) return damaged("that does not start like one");
  if (BigEndian32(bytes.data() + 4) != kJournalVersion) return damaged("of an unknown version");
  JournalChecksum sum;
  sum.bigEndian = (magic & 1u) != 0;
  sum.Add(bytes.data(), 24);
  if (!sum.Matches(bytes.data() + 24)) return damaged("whose header checksum does not match");
  const uint32_t pageSize = BigEndian32(bytes.data() + 8);
  const uint32_t salt1 = BigEndian32(bytes.data() + 16);
  const uint32_t salt2 = BigEndian32(bytes.data() + 20);

  const std::optional<DatabaseHeader> header = ReadDatabaseHeader(file);
  // A database that does not even look like one is the database's damage, found at its open.
  if (!header) return {JournalVerdict::kOurs, {}};
  if (pageSize != header->pageSize) {
    return {JournalVerdict::kForeign, "a journal of " + Bytes(size) + " with pages of " +
                                          std::to_string(pageSize) + " bytes for a database of " +
                                          std::to_string(header->pageSize) + "-byte pages"};
  }
  // Walk the frames as SQLite will: each must carry the header's salts and continue the
  // checksum; the first that does not ends the journal, and only whole commits count.
  int frames = 0;
  int commits = 0;
  std::optional<uint32_t> foreignIdentity;
  std::optional<uint32_t> pendingIdentity;
  const size_t frameSize = kFrameHeader + pageSize;
  for (size_t at = kJournalHeader; at + frameSize <= bytes.size(); at += frameSize) {
    const unsigned char* frame = bytes.data() + at;
    if (BigEndian32(frame + 8) != salt1 || BigEndian32(frame + 12) != salt2) break;
    const uint32_t page = BigEndian32(frame);
    if (page == 0) break;
    JournalChecksum next = sum;
    next.Add(frame, 8);
    next.Add(frame + kFrameHeader, pageSize);
    if (!next.Matches(frame + 16)) break;
    sum = next;
    ++frames;
    if (page == 1) pendingIdentity = BigEndian32(frame + kFrameHeader + kIdentityOffset);
    if (BigEndian32(frame + 4) != 0) {  // a commit: the database's size after it
      ++commits;
      if (pendingIdentity && *pendingIdentity != header->identity) {
        foreignIdentity = pendingIdentity;
      }
      pendingIdentity.reset();
    }
  }
  // A database that has no identity yet (one from before checksums) cannot be told apart.
  if (foreignIdentity && header->identity != 0) {
    return {JournalVerdict::kForeign, "a journal of " + Bytes(size) + " (" +
                                          std::to_string(commits) +
                                          " commits) written for another database: store " +
                                          std::to_string(*foreignIdentity) + ", this one is " +
                                          std::to_string(header->identity)};
  }
  return {JournalVerdict::kOurs,
          std::to_string(frames) + " frames in " + std::to_string(commits) + " commits"};
}

}  // namespace engine::prefs
