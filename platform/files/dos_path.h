// DOS-style paths inside the programs (XFILES\PASSIVE.TMP), mapped to the Linux file system.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The host path of a DOS path: backslashes become slashes; a drive letter prefix is dropped.
std::string hostPath(std::string_view dosPath);

}  // namespace platform
