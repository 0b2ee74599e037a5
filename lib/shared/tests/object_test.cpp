/*
 * Drives CObjectManager through its life as a singleton: creation, registration of objects,
 * locking, Init, frame calls and deletion. Probe writes what happens to it into the shared g_calls
 * list, which the tests compare with an expected sequence. Constructing a Probe is enough to
 * register it, so the manager has to exist first. The fixture creates the manager before a test
 * and frees it afterwards through CSingletonKiller; the death tests do without the fixture and
 * arrange their own state.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "quorsupport/debuglog.hpp"
#include "recorded_asserts.hpp"
#include "shared/object.hpp"
#include "shared/settings.hpp"
#include "testsupport/testsupport.hpp"

using Strings = std::vector<std::string>;

namespace {

Strings g_calls;

class Probe : public CObject {
public:
    explicit Probe(std::string name) : m_name(std::move(name)) {}
    ~Probe() override { g_calls.push_back("delete " + m_name); }
    void DoOnInit() override { g_calls.push_back("init " + m_name); }
    void DoOnFrameCall() override { g_calls.push_back("frame " + m_name); }

private:
    std::string m_name;
};

int DebugOn()
{
    return 1;
}

int DebugOff()
{
    return 0;
}

class ObjectManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The probes deleted in an earlier test's TearDown also add entries, so the list has to be
        // emptied here.
        g_calls.clear();
        CObjectManager::SetDebugSwitch(&DebugOff);
        CObjectManager::CreateInstance();
    }
    void TearDown() override
    {
        // Also runs when the test body has already freed everything, so it can be the second such
        // call in a row.
        CSingletonKiller::FreeInstance();
        CObjectManager::SetDebugSwitch(nullptr);
    }
};

} // namespace

TEST_F(ObjectManager, CallsInRegistrationOrderAndDeletesInReverse)
{
    // The pointer can be dropped because the constructor registers the object and the manager
    // deletes it later.
    new Probe("A");
    new Probe("B");
    CObjectManager& manager = CObjectManager::Instance();
    manager.Lock();
    manager.Init();
    manager.FrameCall();
    manager.FrameCall();
    EXPECT_EQ(g_calls, (Strings{"init A", "init B", "frame A", "frame B", "frame A", "frame B"}));

    g_calls.clear();
    CSingletonKiller::FreeInstance(); // the manager is a singleton; it deletes its objects
    EXPECT_EQ(g_calls, (Strings{"delete B", "delete A"}));
}

TEST_F(ObjectManager, MisuseAssertsAndLeavesTheListSound)
{
    RecordedAsserts asserts;
    CObjectManager& manager = CObjectManager::Instance();
    Probe* a = new Probe("A");

    manager.Add(nullptr);
    EXPECT_EQ(asserts.Take(), Strings{"a_Object != 0"});
    // The constructor has already registered this object, so adding it again is a duplicate and
    // the count stays 1.
    manager.Add(a);
    EXPECT_EQ(asserts.Take(), Strings{"m_ObjectList[i] != a_Object"});
    EXPECT_EQ(manager.Count(), 1);

    // FrameCall reports only the missing lock, although Init has not taken effect either: the lock
    // is checked first and ends the call.
    manager.Init();
    manager.FrameCall();
    EXPECT_EQ(asserts.Take(), (Strings{"m_Locked", "m_Locked"}));

    manager.Lock();
    manager.Lock();
    EXPECT_EQ(asserts.Take(), Strings{"!m_Locked"});

    g_calls.clear();
    manager.FrameCall(); // before Init: the object is not called
    EXPECT_EQ(asserts.Take(), Strings{"m_Initialized"});
    EXPECT_TRUE(g_calls.empty());

    {
        // This one lives on the stack, so a manager that kept it would delete memory it does not
        // own. Its destructor still adds an entry at the closing brace, which is why g_calls is
        // cleared again below.
        Probe late("late"); // after Lock: refused, so the manager will not delete it
        EXPECT_EQ(asserts.Take(), Strings{"!m_Locked"});
        EXPECT_EQ(manager.Count(), 1);
    }

    g_calls.clear();
    manager.Init();
    manager.Init(); // a second Init calls nobody twice
    EXPECT_EQ(asserts.Take(), Strings{"!m_Initialized"});
    EXPECT_EQ(g_calls, Strings{"init A"});
    EXPECT_TRUE(a->IsInitialized());
}

TEST_F(ObjectManager, DebugSwitchLogsEveryFrameCallAndTheDelete)
{
    testsupport::ScratchDir dir;
    quor_detail::reset_debug_log_for_tests();
    testing::internal::CaptureStdout();
    Probe* a = new Probe("A");
    Probe* b = new Probe("B");
    CObjectManager::Instance().Lock();
    CObjectManager::Instance().Init();
    CObjectManager::Instance().FrameCall(); // switch off: no lines
    CObjectManager::SetDebugSwitch(&DebugOn);
    CObjectManager::Instance().FrameCall();
    CSingletonKiller::FreeInstance();
    testing::internal::GetCapturedStdout();

    // The objects are gone by now; their addresses serve only as numbers, in lowercase hex without
    // a prefix. With 16 digits a line takes 14 + 16 + 1 characters and the terminator, 32 in all,
    // so 64 is enough.
    char line_a[64], line_b[64];
    std::snprintf(line_a, sizeof line_a, "Framecall for %" PRIxPTR "\n", reinterpret_cast<std::uintptr_t>(a));
    std::snprintf(line_b, sizeof line_b, "Framecall for %" PRIxPTR "\n", reinterpret_cast<std::uintptr_t>(b));
    EXPECT_EQ(testsupport::read_text("debug.txt"), std::string(line_a) + line_b + "Deleting ObjectManager()\n");
}

TEST(ObjectManagerDeathTest, InstanceBeforeCreationIsFatal)
{
    testsupport::ScratchDir dir;
    EXPECT_EXIT(CObjectManager::Instance(), ::testing::ExitedWithCode(1), "Fout: Assertion fails .*m_Instance != 0");
}

TEST(ObjectManagerDeathTest, DebugIniSwitchTurnsTheFrameCallLinesOn)
{
    // In a fresh process, so that the DEBUG.INI switch is read from this folder's file.
    testsupport::ScratchDir dir;
    testsupport::write_text("Ini/DEBUG.INI", "[Debug]\r\nDebugObjectManager=1\r\n");
    // Runs in the child process of the death test, so its singletons and settings do not reach the
    // parent; only debug.txt in the scratch folder does. No SetDebugSwitch call is made, which
    // leaves the decision to the INI key.
    auto run = [] {
        CQuorSettings::SetIniFolder("Ini");
        CObjectManager::CreateInstance();
        new Probe("A");
        CObjectManager::Instance().Lock();
        CObjectManager::Instance().Init();
        CObjectManager::Instance().FrameCall();
        std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    // The parent cannot know the child's object address, so only the start of the log is compared:
    // rfind from position 0 can match nowhere else.
    EXPECT_EQ(testsupport::read_text("debug.txt").rfind("Framecall for ", 0), 0u);
}
