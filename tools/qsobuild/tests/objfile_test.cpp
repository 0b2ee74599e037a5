/*
 * Tests reading, writing and dumping of compiled object files. Valid units, one given as bytes and
 * one made by the builder, must survive a read and write unchanged and dump to an exact text.
 * Damaged files are put together field by field with Writer, each as a short program that emits
 * one defect, and the reader has to refuse each with the expected error. The last test cuts a
 * valid file at every length.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>

#include "sample_units.hpp"
#include "script/errors.hpp"
#include "script/objfile.hpp"
#include "script/unit.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void utc()
{
    // Dumps print the compilation time as local time, so tests that compare a whole dump call this
    // first.
    setenv("TZ", "UTC", 1);
    tzset();
}

std::string dump_of(const Bytes& b)
{
    std::string out;
    qs::RuntimeUnit::ReadOnly(b)->Dump(out);
    return out;
}

TEST(ObjectFile, EmptyUnitAndVersionCheck)
{
    utc();
    // 28 bytes are seven little-endian 32-bit values: version 27 (0x1B), compilation time 0 and
    // the counts of the five tables. The dump shows 27 as 0.2.7 and time 0 as the start of 1970.
    const Bytes empty = {0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto unit = qs::RuntimeUnit::ReadOnly(empty);
    EXPECT_TRUE(unit->classes.empty() && unit->globals.empty() && unit->ext_vars.empty() && unit->const_objs.empty() &&
                unit->global_funcs.empty());
    std::string out;
    unit->Dump(out);
    EXPECT_EQ(out, "\nCompilationtime Thu Jan  1 00:00:00 1970\n\nCompiler version 0.2.7\n"
                   "\nClasses:\n\n\nGlobal funcs:\n\n\nGlobals:\n\n\nExt vars:\n\n\nConst objs:\n\n\nConsts:\n\n");
    EXPECT_EQ(unit->WriteFile(), empty);

    // Lowering the first byte changes only the version, from 27 to 26, so the version check is
    // what refuses the file.
    Bytes v26 = empty;
    v26[0] = 0x1A;
    try {
        qs::RuntimeUnit::ReadOnly(v26);
        FAIL();
    } catch (const qs::CQSRuntimeError& e) {
        EXPECT_EQ(e.code, 3003);
        EXPECT_EQ(e.message, "runtimelib version (27) differs from objectfile version(26)");
    }
}

TEST(ObjectFile, BuilderUnitIsByteIdenticalAfterReadAndWrite)
{
    const Bytes first = qsotest::full_unit();
    const auto unit = qs::RuntimeUnit::ReadOnly(first);
    // Comparing bytes covers every field the file holds, including ones the dump does not print.
    EXPECT_EQ(unit->WriteFile(), first);
    EXPECT_EQ(qsotest::full_unit(), first); // the builder is deterministic
}

TEST(ObjectFile, DumpOfTheBuilderUnit)
{
    utc();
    // Jump targets print as instruction indexes: 0000 jumps forward to 0015 and 0017 jumps back to
    // it. Literals such as the 5 in 0001 appear inline, and the Consts section stays empty.
    EXPECT_EQ(dump_of(qsotest::full_unit()), "\nCompilationtime Fri Jan  1 00:00:00 2010\n\nCompiler version 0.2.7\n"
                                             "\nClasses:\n"
                                             "Class CCar\n"
                                             "Member Double speed\n"
                                             ", Member Int wheels[0 TO 3]\n"
                                             "Method CCar.Honk(String tune, Int times)\n"
                                             ", CCar.OnHit(CCar @self)\n"
                                             "\n"
                                             "\nGlobal funcs:\n"
                                             "strleft(Int n, String s)\n"
                                             ", GetPlayer()\n"
                                             ", Main(Int a, CCar who)\n"
                                             "Var Double x\n"
                                             ", Var String names[0 TO 4]\n"
                                             "0000  JPNZ 15             x\n"
                                             "0001  JPZ 0               a< 5\n"
                                             "0002  RET NZ              gd>= 0.250000\n"
                                             "0003  RET Z               [R0]\n"
                                             "0004  PUSH                \"tab\\there \\\"q\\\"\"\n"
                                             "0005  PUSH                2\n"
                                             "0006  PUSH                CALL strleft\n"
                                             "0007  PUSH                1\n"
                                             "0008  PUSH                0\n"
                                             "0009  MOV                 grid[][], (STACK, String)\n"
                                             "0010  MOV                 (SINK), CALL ::CCar.OnHit\n"
                                             "0011  BINOP               x=gdMOD (STACK, Double)\n"
                                             "0012  UNOP                [R0]=ROUND -1.500000\n"
                                             "0013  UPDATE              [R0]+= OBJ 00000000\n"
                                             "0014  MOV                 [R0], <void>\n"
                                             "0015  MOV                 (SINK), CALL CCar.Honk\n"
                                             "0016  MOV                 [R0], CALL GetPlayer\n"
                                             "0017  JP 15               \n"
                                             "\n"
                                             "\nGlobals:\n"
                                             "Var Double gd\n"
                                             ", Var String grid[1 TO 2][]\n"
                                             "\n"
                                             "\nExt vars:\n"
                                             "External Double gravity\n"
                                             ", External Int table[0 TO 9]\n"
                                             "\n"
                                             "\nConst objs:\n"
                                             "Const ObjCCar player\n"
                                             "\n"
                                             "\nConsts:\n"
                                             "\n");
}

// ---- corrupt files ----

struct Writer : qs::ObjWriter {
    // Starts each sample with a version and a compilation time of 0, so a case only has to write
    // what follows the first 8 bytes.
    Writer(std::int32_t version = 27)
    {
        Int32(version);
        Int32(0);
    }
    // Writes the fields symbols start with: kind, name, type and one more byte. That last byte
    // stands where the "type class naming a variable" case writes its number of reference steps;
    // after 255 no steps follow.
    void Header(char kind, const char* name, std::uint8_t type = 0)
    {
        Byte(static_cast<std::uint8_t>(kind));
        String(name);
        Byte(type);
        Byte(255);
    }
    void Empty(int tables)
    {
        for (int i = 0; i < tables; ++i)
            Int32(0);
    }
    // The four tables before the functions empty, one function whose code the caller writes.
    void FunctionWithCode(std::int16_t count)
    {
        // Functions are the fifth and last table, so four zero counts come first. The caller must
        // then write the instructions, and count may disagree with them or be negative on purpose.
        Empty(4);
        Int32(1);
        Header(';', "f");
        Empty(2); // arguments, locals
        Int16(count);
    }
    Bytes Take() const { return Data(); }
};

// A function "f" whose code is "MOV (SINK), <the variable the reference names>" and RET.
Bytes one_reference(char kind, std::int16_t index)
{
    // The instruction bytes are well formed, so the outcome depends on the reference alone.
    // Globals are empty here and "f" is the only function: ('7', 5) points outside its table,
    // while (';', 0) reaches "f" itself, which is not a variable.
    Writer w;
    w.FunctionWithCode(2);
    w.Byte(3); // move
    w.Byte(3); // destination: sink
    w.Byte(2); // source: variable
    w.Byte(1); // a reference of one step
    w.Byte(static_cast<std::uint8_t>(kind));
    w.Int16(index);
    w.Byte(0); // return
    w.Int32(-2);
    return w.Take();
}

// A case builds its file only when the loop calls make. code is the expected CQSRuntimeError code,
// except that 0 stands for std::out_of_range.
struct Corrupt {
    const char* what;
    std::function<Bytes()> make;
    std::int32_t code; // 0: the out-of-range error
};

TEST(ObjectFile, CorruptSamplesAreRefused)
{
    const Corrupt cases[] = {
        {"string length 1024",
         [] {
             Writer w;
             w.Int32(1);
             w.Byte('B');
             w.Int16(1024);
             // 1100 bytes follow, more than the 1024 announced, so the length itself is refused
             // and not an early end of the file.
             for (int i = 0; i < 1100; ++i)
                 w.Byte('a');
             return w.Take();
         },
         3012},
        {"negative string length",
         [] {
             Writer w;
             w.Int32(1);
             w.Byte('B');
             w.Int16(-1);
             return w.Take();
         },
         3012},
        {"negative table count",
         [] {
             Writer w;
             w.Int32(-1);
             return w.Take();
         },
         3012},
        {"count the file cannot hold",
         [] {
             Writer w;
             // A million entries are announced but only 16 bytes follow; the count has to be
             // refused as malformed.
             w.Int32(1000000);
             w.Empty(4);
             return w.Take();
         },
         3012},
        {"kind 52 in a table",
         [] {
             Writer w;
             w.Int32(1);
             // '4' is byte 52 and '@' in the next case is byte 64. The other four tables follow as
             // empty, so the file does not end right after the header.
             w.Header('4', "k");
             w.Empty(4);
             return w.Take();
         },
         3012},
        {"kind 64 in a table",
         [] {
             Writer w;
             w.Int32(1);
             w.Header('@', "k");
             w.Empty(4);
             return w.Take();
         },
         3012},
        {"instruction kind 7",
         [] {
             Writer w;
             w.FunctionWithCode(1);
             w.Byte(7);
             return w.Take();
         },
         3012},
        {"operand kind 6",
         [] {
             Writer w;
             w.FunctionWithCode(1);
             w.Byte(3);
             w.Byte(6);
             w.Byte(3);
             return w.Take();
         },
         3012},
        {"register 1",
         [] {
             Writer w;
             w.FunctionWithCode(1);
             w.Byte(3);
             w.Byte(5);
             w.Int16(1);
             w.Byte(3);
             return w.Take();
         },
         3012},
        {"negative code count",
         [] {
             Writer w;
             w.FunctionWithCode(-1);
             return w.Take();
         },
         3012},
        {"jump past the list",
         [] {
             Writer w;
             w.FunctionWithCode(1);
             w.Byte(0);
             // With one instruction, index 0 is the only valid target, so 1 is already one past
             // the end.
             w.Int32(1);
             return w.Take();
         },
         3012},
        {"jump to -1",
         [] {
             Writer w;
             w.FunctionWithCode(1);
             w.Byte(0);
             // Not every negative target means return: one_reference uses -2 for that, and -1 must
             // be refused.
             w.Int32(-1);
             return w.Take();
         },
         3012},
        {"reference of 6 entries",
         [] {
             Writer w;
             w.FunctionWithCode(1);
             w.Byte(3);
             w.Byte(2);
             w.Byte(6);
             // Each step taken alone has a proper shape, a kind byte and a 16-bit index; six of
             // them are too many for one reference.
             for (int i = 0; i < 6; ++i) {
                 w.Byte('7');
                 w.Int16(0);
             }
             w.Byte(3);
             return w.Take();
         },
         3012},
        {"reference step without a table", [] { return one_reference('Z', 0); }, 3012},
        {"variable operand naming a function", [] { return one_reference(';', 0); }, 3012},
        {"type class naming a variable",
         [] {
             // The class table is empty and the single global "g" gives as its type class a
             // one-step reference to global 0, which is "g" itself. The index can be found, but it
             // names a variable instead of a class.
             Writer w;
             w.Empty(1);
             w.Int32(1);
             w.Byte('7');
             w.String("g");
             w.Byte(4);
             w.Byte(1);
             w.Byte('7');
             w.Int16(0);
             w.Int32(0);
             w.Empty(3);
             return w.Take();
         },
         3012},
        {"reference index outside its table", [] { return one_reference('7', 5); }, 0},
        {"handlers nested 17 deep",
         [] {
             Writer w;
             w.Int32(1);
             w.Header('B', "C");
             w.Empty(1); // members
             w.Int32(1); // methods: an event whose handler has a handler ...
             // Depth 0 is the event and depths 1 to 16 are handlers. Each level has no arguments,
             // locals or code and announces one handler, so the innermost one announces a
             // seventeenth.
             for (int depth = 0; depth < 17; ++depth) {
                 w.Header(depth == 0 ? '=' : '>', "e");
                 w.Empty(2);
                 w.Int16(0);
                 w.Int32(1);
             }
             return w.Take();
         },
         3012},
        {"version 26",
         [] {
             // Nothing follows the 8-byte start, yet the expected error is 3003 and not 3012: the
             // version is checked before any table is read.
             Writer w(26);
             return w.Take();
         },
         3003},
    };
    for (const auto& c : cases) {
        const Bytes b = c.make();
        try {
            qs::RuntimeUnit::ReadOnly(b);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const qs::CQSRuntimeError& e) {
            // A case with code 0 fails here too, since it must end in std::out_of_range and not in
            // a runtime error.
            EXPECT_EQ(e.code, c.code) << c.what << ": " << e.message;
            if (e.code == 3012) {
                // Malformed files also report a byte position; only the text before the number is
                // compared.
                EXPECT_EQ(e.message.rfind("malformed objectfile at byte ", 0), 0u) << c.what;
            }
        } catch (const std::out_of_range& e) {
            // Reached for the one case with code 0; for the others this exception is the wrong
            // kind of refusal.
            EXPECT_EQ(c.code, 0) << c.what;
            EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
        }
    }
}

// Tries each proper prefix of a valid unit, from 0 bytes to one byte short. All must give 3012: a
// file cut within its version field counts as malformed and not as another version, and no cut may
// surface as std::out_of_range.
TEST(ObjectFile, EveryTruncationIsMalformed)
{
    const Bytes full = qsotest::full_unit();
    for (std::size_t n = 0; n < full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        try {
            qs::RuntimeUnit::ReadOnly(cut);
            ADD_FAILURE() << n << " bytes accepted";
        } catch (const qs::CQSRuntimeError& e) {
            ASSERT_EQ(e.code, 3012) << n;
        }
    }
}

} // namespace
