/*
 * Tests the life of a ScriptModule: loading a unit from disk, linking it against a LinkTable of
 * native callbacks, running OnLoad, firing events and running OnUnLoad when the module is
 * destroyed. Most units are built in memory by module_unit and written to a scratch directory, and
 * the fixture's natives record their calls in notes, so the tests can check what ran and in which
 * order. The last test loads a script from the product directory and supplies its own natives.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

#include "plat/bytes.hpp"
#include "qsobuild/builder.hpp"
#include "script/errors.hpp"
#include "script/module.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using namespace qs;
using namespace qsobuild;

// Sends the runtime log to text for the guard's lifetime and detaches it in the destructor, before
// text is destroyed, so the runtime keeps no dangling pointer.
struct LogGuard {
    std::ostringstream text;
    LogGuard() { SetRuntimeLog(&text); }
    ~LogGuard() { SetRuntimeLog(nullptr); }
};

// OnLoad calls the native "Note"; CScriptedObject has the event OnInit_X (code), OnIdle_X
// (no code) and the native method Native.
std::vector<std::uint8_t> module_unit(bool with_on_load = true, const char* extra_native = nullptr)
{
    Builder b;
    ScriptClass* cls = b.Class("CScriptedObject");
    b.Method(cls, "Native", ST_VOID, {});
    NativeFunctionSymbol* note = b.External("Note", ST_VOID, {{"text", ST_STRING}});
    if (extra_native) {
        // Neither this function nor the method Missing is in the fixture's link table, so linking
        // such a unit gives two errors.
        b.External(extra_native, ST_VOID, {});
        b.Method(cls, "Missing", ST_VOID, {});
    }
    ScriptVariable* count = b.Global("count", ST_INT);
    if (with_on_load) {
        Code c(b.Function("OnLoad", ST_VOID));
        c.Push(Txt("loaded"), ST_STRING);
        // The text pushed before is the call's argument; moving the call into the sink runs it and
        // drops the result.
        c.Move(Call(note), Sink());
        c.Return();
        c.Finish();
    }
    {
        Code c(b.Function("OnUnLoad", ST_VOID));
        c.Push(Txt("unloaded"), ST_STRING);
        c.Move(Call(note), Sink());
        c.Return();
        c.Finish();
    }
    const Param self{"@self", ST_OBJECT, cls};
    {
        Code c(b.Event(cls, "OnInit_X", {self}));
        // Each run of the event leaves a trace in count, which a test can read from the stack.
        c.Update(Var(count), Int(1), OP_ADD);
        c.Return();
        c.Finish();
    }
    b.Event(cls, "OnIdle_X", {self});
    return b.Write(0);
}

class Module : public testing::Test {
protected:
    void SetUp() override
    {
        // The log shows the compilation time in local time, and the expected text holds for UTC
        // only.
        setenv("TZ", "UTC", 1);
        tzset();
        table.AddFunction("Note", [this](const ScriptArgs& a) {
            notes.push_back(a.at(0).GetString());
            return ScriptValue();
        });
        table.AddMethod("CScriptedObject", "Native", [](std::uint32_t, const ScriptArgs&) { return ScriptValue(); });
    }
    std::string Write(const std::vector<std::uint8_t>& bytes)
    {
        const std::string name = P("Test.qso");
        EXPECT_TRUE(plat::write_file_atomic(name, bytes));
        return name;
    }

    std::string P(const char* name) const { return (dir.path() / name).string(); }

    testsupport::ScratchDir dir;
    LinkTable table;
    std::vector<std::string> notes;
};

TEST_F(Module, LoadsLinksRunsOnLoadAndFiresEvents)
{
    const std::string file = Write(module_unit());
    {
        // Declared before the module and so destroyed after it: the log stream is still there
        // while the module's destructor runs OnUnLoad.
        LogGuard log;
        ScriptModule m;
        // The name is resolved without case.
        m.Load(P("TEST.QSO"), table);
        EXPECT_EQ(notes, std::vector<std::string>{"loaded"});
        const std::string& t = log.text.str();
        EXPECT_EQ(t.rfind("Compiler version: 27\nCompilation time: Thu Jan  1 00:00:00 1970\n\n", 0), 0u) << t;
        EXPECT_NE(t.find("Basic item info has been read: name OnInit_X type Int idx 1\n"), std::string::npos);
        // The two items are the fixture's function Note and its method Native.
        EXPECT_NE(t.find("Construct RT UnitLinkCpp, linktable contains 2 items\n0 link errors"
                         "Globals have been put on stack\n\nCompilationtime "),
                  std::string::npos)
            << t;
        EXPECT_NE(t.find("Execute skipped: function @init not defined\n"), std::string::npos);

        EXPECT_TRUE(m.CallEvent(7, "CScriptedObject", "OnInit_X"));
        EXPECT_TRUE(m.CallEvent(7, "cscriptedobject", "oninit_x"));
        // The two calls above differ only in case and both reached the event, so count went from 0
        // to 2. It is the only global and sits at offset 0.
        EXPECT_EQ(m.Unit()->stack.ReadInt(0), 2u);
        EXPECT_FALSE(m.CallEvent(7, "CScriptedObject", "OnIdle_X")); // no code of its own
        EXPECT_FALSE(m.CallEvent(7, "CScriptedObject", "Native"));
        EXPECT_FALSE(m.CallEvent(7, "CScriptedObject", "OnMissing"));
        EXPECT_FALSE(m.CallEvent(7, "COther", "OnInit_X"));
        // Just the 4 bytes of count: neither the events that ran nor the refused calls left
        // anything on the stack.
        EXPECT_EQ(m.Unit()->stack.Used(), 4);
        try {
            // An object handle of 0 is an error and throws, unlike an unknown event or class,
            // which just gives false.
            m.CallEvent(0, "CScriptedObject", "OnInit_X");
            FAIL();
        } catch (const CQSRuntimeError& e) {
            EXPECT_EQ(e.code, 3008);
        }
    }
    // Only the end of the scope lies between this check and the earlier one, so "unloaded" comes
    // from the module's destruction.
    EXPECT_EQ(notes, (std::vector<std::string>{"loaded", "unloaded"}));
}

TEST_F(Module, MissingOnLoadIsSkippedWithALogLine)
{
    const std::string file = Write(module_unit(false));
    LogGuard log;
    ScriptModule m;
    m.Load(file, table);
    EXPECT_NE(log.text.str().find("Execute skipped: function OnLoad not defined\n"), std::string::npos);
    // Checked while the module is alive; its OnUnLoad still adds a note when it is destroyed.
    EXPECT_TRUE(notes.empty());
}

TEST_F(Module, LinkErrorsAreThrownTogether)
{
    const std::string file = Write(module_unit(true, "Unknown"));
    ScriptModule m;
    try {
        m.Load(file, table);
        FAIL();
    } catch (const CQSLinkErrors& e) {
        // Linking goes on after the first failure and reports both. The global function comes
        // first, although the class was added to the unit before it.
        ASSERT_EQ(e.errors.size(), 2u);
        EXPECT_EQ(e.errors[0].message, "Item not found: Unknown");
        EXPECT_EQ(e.errors[0].code, 5001);
        EXPECT_EQ(e.errors[1].message, "Item not found: CScriptedObject.Missing");
        EXPECT_EQ(e.errors[1].class_name, "CScriptedObject");
        EXPECT_EQ(e.errors[1].item_name, "Missing");
    }
    // A failed link leaves the module without a unit, and the empty notes show that OnLoad, which
    // this unit has, was not run.
    EXPECT_EQ(m.Unit(), nullptr);
    EXPECT_TRUE(notes.empty());
}

TEST_F(Module, UnreadableFileGives3006AndAModuleWithoutUnitRunsNothing)
{
    {
        ScriptModule never_loaded;
        EXPECT_FALSE(never_loaded.CallEvent(1, "CScriptedObject", "OnInit_X"));
    }
    ScriptModule m;
    try {
        m.Load(P("missing.qso"), table);
        FAIL();
    } catch (const CQSRuntimeError& e) {
        EXPECT_EQ(e.code, 3006);
        EXPECT_EQ(e.message, "Cannot open objectfile");
        // For a file that cannot be opened, the path travels in function_name.
        EXPECT_EQ(e.function_name, P("missing.qso"));
        EXPECT_EQ(e.class_name, "");
    }
    EXPECT_TRUE(notes.empty());
}

} // namespace

namespace {

// Runs a script file from the product directory against recording natives. The calls vector and
// the link table are declared before the module, so they outlive it and the callbacks stay valid
// during unloading.
TEST(GeneratedBonusScript, LinksAgainstTheGamesNativesAndAnswersEveryEvent)
{
    using namespace qs;
    LinkTable table;
    std::vector<std::string> calls;
    table.AddFunction("GetPlayer", [&](const ScriptArgs&) {
        calls.push_back("GetPlayer");
        return ScriptValue(ObjectHandle{0x100});
    });
    table.AddMethod("CScriptedObject", "InitPhysics", [&](std::uint32_t obj, const ScriptArgs& a) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "InitPhysics %u %g %g %g %d", obj, a.at(0).AsDouble(), a.at(1).AsDouble(),
                      a.at(2).AsDouble(), a.at(3).AsInt());
        calls.emplace_back(buf);
        return ScriptValue();
    });
    table.AddMethod("CScriptedObject", "InitMultiObjectPhysics", [&](std::uint32_t obj, const ScriptArgs& a) {
        calls.push_back("InitMultiObjectPhysics " + std::to_string(obj) + " " + a.at(0).GetString());
        return ScriptValue();
    });
    const auto bonus = testsupport::product_dir() / "Game" / "bonus.qso";
    {
        ScriptModule m;
        m.Load(bonus.string(), table);
        // Loading alone already calls GetPlayer once, before any event is fired.
        EXPECT_EQ(calls, std::vector<std::string>{"GetPlayer"});
        // All seven events must be found and have code, though the final list shows just one
        // native call for this object: handle 0x2000 appears there as 8192, and 0x3000 as 12288.
        for (const char* event :
             {"OnInit_", "OnRevive_", "OnFirstHit_", "OnFramecall_", "OnFreeze_", "OnSimulation_", "OnCollision_"})
            EXPECT_TRUE(m.CallEvent(0x2000, "CScriptedObject", std::string(event) + "SampleObject")) << event;
        EXPECT_TRUE(m.CallEvent(0x3000, "CScriptedObject", "OnInit_SampleCrate"));
        EXPECT_EQ(m.Unit()->stack.Used(), 16); // the four globals only
    }
    // Element 0 of the native's list is its first parameter, the mass.
    EXPECT_EQ(calls, (std::vector<std::string>{"GetPlayer", "InitPhysics 8192 250 1 0.2 0",
                                               "InitMultiObjectPhysics 12288 Crate"}));
}

} // namespace
