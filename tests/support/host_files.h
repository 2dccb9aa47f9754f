// Services for a test that builds a program on the real disk: the host's files and nothing else,
// as the session would put them in.
#pragma once

#include <memory>

#include "platform/files/file_layer.h"
#include "platform/session/services.h"

namespace test_support {

inline platform::Services servicesWithHostFiles() {
  platform::Services services;
  services.files = std::shared_ptr<platform::FileLayer>(std::shared_ptr<platform::FileLayer>(),
                                                        &platform::hostFiles());
  return services;
}

}  // namespace test_support
