// ruzi_gen PRODUCT_DIR: writes the sample product folder.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

#include "gen/gen.hpp"

namespace gen {
namespace {

std::map<std::string, StepFn>& steps()
{
    // Being local to the function, the map is built on the first call, so a StepRegistrar that
    // runs during static initialisation finds it ready whatever order the source files initialise
    // in.
    static std::map<std::string, StepFn> s;
    return s;
}

} // namespace

StepRegistrar::StepRegistrar(const char* name, StepFn fn)
{
    // A second step registered under the same name replaces the first.
    steps()[name] = fn;
}

void Context::write_bytes(std::string_view rel, std::span<const std::uint8_t> data) const
{
    const auto p = path(rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers both the
    // open and the write.
    if (!f)
        throw std::runtime_error("cannot write " + p.string());
}

void Context::write_text(std::string_view rel, std::string_view text) const
{
    write_bytes(rel, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string crlf(std::initializer_list<std::string_view> lines)
{
    std::string out;
    for (auto l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

} // namespace gen

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PRODUCT_DIR\n", argv[0]);
        return 2;
    }
    try {
        gen::Context ctx(argv[1]);
        for (const char* dir : {gen::kGameDir, "Game/Ini", gen::kMenuDir})
            std::filesystem::create_directories(ctx.path(dir));
        // The map iterates in name order, so app_ini runs before d3d_test_content however the
        // files were linked. An exception ends the run and leaves the files already written in
        // place.
        for (const auto& [name, fn] : gen::steps())
            fn(ctx);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ruzi_gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
