#include <array>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/prefs/StoreFiles.h"

// Journal checks: a write-ahead journal is read the way SQLite will replay it, before SQLite
// does, so that one written for another database (or one SQLite would drop without a word) is
// set aside instead of replayed.
namespace engine::prefs {

namespace fs = std::filesystem;

namespace {

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t LittleEndian32(const unsigned char* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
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

// What a journal's header says about the frames that follow it.
struct JournalStart {
  uint32_t pageSize = 0;
  uint32_t salt1 = 0;
  uint32_t salt2 = 0;
  JournalChecksum sum;  // running, after the header
};

// Why the header of `bytes` is not a journal's ("" when it is one).
std::string CheckJournalHeader(const std::vector<unsigned char>& bytes, JournalStart& start) {
  if (bytes.size() < kJournalHeader) return "that is too short to be one";
  const uint32_t magic = BigEndian32(bytes.data());
  if ((magic & ~1u) != 0x377f0682u) return "that does not start like one";
  if (BigEndian32(bytes.data() + 4) != kJournalVersion) return "of an unknown version";
  start.sum.bigEndian = (magic & 1u) != 0;
  start.sum.Add(bytes.data(), 24);
  if (!start.sum.Matches(bytes.data() + 24)) return "whose header checksum does not match";
  start.pageSize = BigEndian32(bytes.data() + 8);
  start.salt1 = BigEndian32(bytes.data() + 16);
  start.salt2 = BigEndian32(bytes.data() + 20);
  return {};
}

struct JournalWalk {
  int frames = 0;
  int commits = 0;
  // The identity a whole commit gave the first page, when it is not `identity`.
  std::optional<uint32_t> foreignIdentity;
};

// Walks the frames as SQLite will: each must carry the header's salts and continue the
// checksum; the first that does not ends the journal, and only whole commits count.
JournalWalk WalkFrames(const std::vector<unsigned char>& bytes, JournalStart start,
                       uint32_t identity) {
  JournalWalk walk;
  std::optional<uint32_t> pendingIdentity;
  const size_t frameSize = kFrameHeader + start.pageSize;
  for (size_t at = kJournalHeader; at + frameSize <= bytes.size(); at += frameSize) {
    const unsigned char* frame = bytes.data() + at;
    if (BigEndian32(frame + 8) != start.salt1 || BigEndian32(frame + 12) != start.salt2) break;
    const uint32_t page = BigEndian32(frame);
    if (page == 0) break;
    JournalChecksum next = start.sum;
    next.Add(frame, 8);
    next.Add(frame + kFrameHeader, start.pageSize);
    if (!next.Matches(frame + 16)) break;
    start.sum = next;
    ++walk.frames;
    if (page == 1) pendingIdentity = BigEndian32(frame + kFrameHeader + kIdentityOffset);
    if (BigEndian32(frame + 4) != 0) {  // a commit: the database's size after it
      ++walk.commits;
      if (pendingIdentity && *pendingIdentity != identity) walk.foreignIdentity = pendingIdentity;
      pendingIdentity.reset();
    }
  }
  return walk;
}

}  // namespace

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
  JournalStart start;
  const std::string why = CheckJournalHeader(bytes, start);
  if (!why.empty()) return {JournalVerdict::kDamaged, "a journal of " + Bytes(size) + " " + why};

  const std::optional<DatabaseHeader> header = ReadDatabaseHeader(file);
  // A database that does not even look like one is the database's damage, found at its open.
  if (!header) return {JournalVerdict::kOurs, {}};
  if (start.pageSize != header->pageSize) {
    return {JournalVerdict::kForeign,
            "a journal of " + Bytes(size) + " with pages of " + std::to_string(start.pageSize) +
                " bytes for a database of " + std::to_string(header->pageSize) + "-byte pages"};
  }
  const JournalWalk walk = WalkFrames(bytes, start, header->identity);
  // A database that has no identity yet (one from before checksums) cannot be told apart.
  if (walk.foreignIdentity && header->identity != 0) {
    return {JournalVerdict::kForeign, "a journal of " + Bytes(size) + " (" +
                                          std::to_string(walk.commits) +
                                          " commits) written for another database: store " +
                                          std::to_string(*walk.foreignIdentity) + ", this one is " +
                                          std::to_string(header->identity)};
  }
  return {JournalVerdict::kOurs,
          std::to_string(walk.frames) + " frames in " + std::to_string(walk.commits) + " commits"};
}

}  // namespace engine::prefs
