#pragma once
// The three benchmark loops as a plain compiler emits them: sub-expressions through stack
// temporaries, one comparing jump per condition, arguments pushed and a call operand.
// Each is written by the script builder as a .qso object file.
#include <cstdint>
#include <vector>

namespace bench {

// Each file has one global function "main" whose result register holds the loop's result;
// the arithmetic loop leaves its Double in the global "d" (the first global).
std::vector<std::uint8_t> calls_file();
std::vector<std::uint8_t> arithmetic_file();
std::vector<std::uint8_t> text_file();

} // namespace bench
