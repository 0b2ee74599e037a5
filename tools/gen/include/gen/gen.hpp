#pragma once
// The sample-content generator: writes, deterministically, a complete product folder.
//
// Each kind of content is one step in its own file under steps/, registered with
// RUZI_GEN_STEP. Steps run in name order; a step writes only below the product root and
// must give the same bytes on every run (no time stamps, no unseeded randomness).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

// Folders of the product, relative to its root.
inline constexpr const char* kGameDir = "Game"; // ruzi, its Ini\ and Res\ folders
inline constexpr const char* kMenuDir = "Menu"; // menu and its data
inline constexpr const char* kServiceDir = "Service";

class Context {
public:
    explicit Context(std::filesystem::path root) : m_root(std::move(root)) {}
    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path path(std::string_view rel) const { return m_root / rel; }

    // Writes a file below the root (folders made as needed); the text is written as
    // given, so INI files carry their own CRLF line ends.
    void write_text(std::string_view rel, std::string_view text) const;
    void write_bytes(std::string_view rel, std::span<const std::uint8_t> data) const;

private:
    std::filesystem::path m_root;
};

// Lines joined with CRLF, the line end of the product's INI and text files.
std::string crlf(std::initializer_list<std::string_view> lines);

using StepFn = void (*)(const Context&);
struct StepRegistrar {
    StepRegistrar(const char* name, StepFn fn);
};

} // namespace gen

#define RUZI_GEN_STEP(id)                                                                                              \
    static void gen_step_##id(const ::gen::Context&);                                                                  \
    static const ::gen::StepRegistrar gen_registrar_##id(#id, &gen_step_##id);                                         \
    static void gen_step_##id(const ::gen::Context& ctx)
