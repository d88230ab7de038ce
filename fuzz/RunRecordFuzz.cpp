// The run record as the score service reads it from a post. Any bytes are refused with a
// reason or give a record within the limits that encodes to the same bytes' meaning: decoding
// what was encoded gives the same record again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/replay/RunRecord.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessaro;
  const RunRecordLimits limits;
  const DecodeResult first =
      DecodeRunRecord(std::string_view(reinterpret_cast<const char*>(data), size), limits);
  if (!first.record) {
    Require(first.error == "malformed" || first.error == "too_long");
    return 0;
  }
  const RunRecord& r = *first.record;
  Require(r.stepCount <= limits.maxSteps && r.runBeganStep < r.stepCount);
  for (const StepInput& in : r.inputs) Require(in.step < r.stepCount);
  const DecodeResult again = DecodeRunRecord(EncodeRunRecord(r), limits);
  Require(again.record.has_value());
  Require(EncodeRunRecord(*again.record) == EncodeRunRecord(r));
  return 0;
}
