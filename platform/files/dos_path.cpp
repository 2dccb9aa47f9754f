/*
 * Converts path text only, leaving case and existence for resolveHostPath to settle.
 */
#include "platform/files/dos_path.h"

#include <cctype>

namespace platform {

std::string hostPath(std::string_view dosPath) {
  // C:\A.MOD becomes /A.MOD, but C:A.MOD becomes the relative A.MOD.
  if (dosPath.size() >= 2 && dosPath[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(dosPath[0])))
    dosPath.remove_prefix(2);
  std::string path(dosPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace platform
