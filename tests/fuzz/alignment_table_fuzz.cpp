// The alignment table reader: a lookup answers a row of finite coefficients above zero (c only
// in the order-4 table) or an error naming the table; never a row the formulas cannot take.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "designer/model/alignment_table.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool usable(float value) {
  return value > 0 && std::isfinite(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto table = static_cast<designer::AlignmentTable>(input.ConsumeIntegralInRange(0, 2));
  const float ratio = input.ConsumeFloatingPoint<float>();
  const std::string name(designer::tableFileName(table));
  fuzz::MemoryFiles files;
  files.files[name] = input.ConsumeRemainingBytesAsString();

  auto row = designer::lookUpAlignment(table, ratio, ".", files);
  if (!row) {
    fuzz::require(row.error().starts_with(name), "the error names the table", row.error());
    return 0;
  }
  const designer::AlignmentRow& r = row.value();
  fuzz::require(usable(r.ratio) && usable(r.a) && usable(r.b) && usable(r.g),
                "coefficients finite and above zero");
  if (table == designer::AlignmentTable::kFsgp)
    fuzz::require(usable(r.c), "order 4 has c");
  else
    fuzz::require(r.c == 0, "order 3 has no c");
  return 0;
}
