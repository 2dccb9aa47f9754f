// The one error path, as platform and everything above it name it.
#pragma once

#include "numtext/result.h"

namespace platform {

using numtext::Error;
using numtext::failure;
using numtext::Ok;
using numtext::Result;
using numtext::Status;
using numtext::success;

}  // namespace platform
