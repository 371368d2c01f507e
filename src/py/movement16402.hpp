#pragma once
// The module functions that run single pieces of the 16402 movement on plain numbers.

#include "py/py.hpp"

namespace skirmosim::py {

// `contact_step16402`, `start_pushback16402` and `pushback_step16402`, in that order.
Ref contact_step16402_function();
Ref start_pushback16402_function();
Ref pushback_step16402_function();

}  // namespace skirmosim::py
