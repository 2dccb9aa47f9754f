/*
 * Checks that a DOS path becomes a host path by dropping a leading drive letter and colon and
 * turning backslashes into forward slashes.
 */
#include "platform/files/dos_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(DosPath, HostPath) {
  const struct {
    const char* dos;
    const char* host;
  } cases[] = {
      {"XFILES\\PASSIVE.TMP", "XFILES/PASSIVE.TMP"},
      {"C:\\MODELS\\TWOWAY.MOD", "/MODELS/TWOWAY.MOD"},
      {"a:NAME.TXT", "NAME.TXT"},
      {"NAME.TXT", "NAME.TXT"},
      {"1:X", "1:X"},  // not a drive
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(hostPath(c.dos), c.host) << c.dos;
}

}  // namespace
}  // namespace platform
