// qsodump FILE: reads a compiled script object file without linking it and prints the
// unit's dump. A file it cannot read or that is malformed: the error, exit code 1.
#include <cstdio>
#include <exception>
#include <string>

#include "plat/bytes.hpp"
#include "script/errors.hpp"
#include "script/unit.hpp"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qsodump FILE\n");
        return 2;
    }
    const auto data = plat::read_file(argv[1], std::size_t(64) << 20);
    if (!data) {
        std::fprintf(stderr, "qsodump: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        const auto unit = qs::RuntimeUnit::ReadOnly(*data);
        std::string out;
        unit->Dump(out);
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    } catch (const qs::CQSRuntimeError& e) {
        std::fprintf(stderr, "Runtime error RE:%d:%s in (%s::%s)\n", e.code, e.message.c_str(), e.class_name.c_str(),
                     e.function_name.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qsodump: %s\n", e.what());
    }
    return 1;
}
