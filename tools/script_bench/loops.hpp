#pragma once
// The three benchmark loops as a plain compiler emits them: sub-expressions through stack
// temporaries, one comparing jump per condition, arguments pushed and a call operand.
#include <memory>

#include "script/unit.hpp"

namespace bench {

// Each unit has one global function "main" whose result register holds the loop's result;
// the arithmetic loop leaves its Double in the global "d".
std::unique_ptr<qs::RuntimeUnit> calls_unit();
std::unique_ptr<qs::RuntimeUnit> arithmetic_unit();
std::unique_ptr<qs::RuntimeUnit> text_unit();

} // namespace bench
