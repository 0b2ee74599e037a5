/*
 * Runs a menu manager through its whole life with modules that log each hook, and checks the hook
 * order, what still runs after a hook raises, and the error texts of calls made in the wrong
 * state. A test manager builds its recorder modules from pairs of a name and the hook that is to
 * fail. The recorders share one global log and one global count of destroyed modules, so the
 * fixture clears both before each test, and tests that loop over several managers clear them again
 * in each round.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "menu/basemanager.hpp"
#include "raised.hpp"
#include "testsupport/testsupport.hpp"

namespace {

using menutest::raised_assertion;

using menu::TManager;
using menu::TModule;

std::vector<std::string> g_log;
int g_freed = 0;

// A module that records every hook and can be told to raise in one of them.
class Recorder : public TModule {
public:
    // An empty failIn matches no hook name, so such a module never raises.
    Recorder(std::string name, std::string failIn = "") : m_name(std::move(name)), m_failIn(std::move(failIn)) {}
    ~Recorder() override { ++g_freed; }

protected:
    void DoCreated() override { hook("DoCreated"); }
    void DoLoad() override { hook("DoLoad"); }
    void DoInitialize() override { hook("DoInitialize"); }
    void DoAnalize() override { hook("DoAnalize"); }
    void DoFinalize() override { hook("DoFinalize"); }
    void DoSave() override { hook("DoSave"); }
    void DoDestroying() override { hook("DoDestroying"); }

private:
    void hook(const std::string& h)
    {
        // Logged before the raise, so a failing hook is in the log as well; the failure test finds
        // its place by that entry.
        g_log.push_back(m_name + "." + h);
        if (h == m_failIn)
            throw dsk::EQuorvani("Recorder", h, "failed in " + m_name);
    }
    std::string m_name, m_failIn;
};

class TestManager : public TManager {
public:
    explicit TestManager(std::vector<std::pair<std::string, std::string>> modules = {{"A", ""}, {"B", ""}, {"C", ""}})
        : m_specs(std::move(modules))
    {
    }
    using TManager::CreateModules;
    using TManager::LoadModules;
    std::function<void(TestManager&)> extra;

protected:
    void DoCreateModules() override
    {
        // Modules register in list order, and the expected logs rest on it. If one raises in
        // DoCreated the loop ends there, so the later ones are never made.
        for (const auto& [name, fail] : m_specs)
            CreateModule<Recorder>(name, fail);
        if (extra)
            extra(*this);
    }

private:
    std::vector<std::pair<std::string, std::string>> m_specs;
};

class ModuleFramework : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_freed = 0;
    }
};

// One entry for each letter of names, in their order: hooks("DoSave", "AB") gives "A.DoSave",
// "B.DoSave". This works only for one-letter module names.
std::vector<std::string> hooks(const std::string& hook, const std::string& names)
{
    std::vector<std::string> v;
    for (char c : names)
        v.push_back(std::string(1, c) + "." + hook);
    return v;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

TEST_F(ModuleFramework, HooksRunByStateFinalisingInReverse)
{
    TestManager m;
    m.Start();
    EXPECT_EQ(m.State(), menu::MS_BROWSING);
    EXPECT_EQ(m.GetCount(), 3);
    m.Destroy();
    EXPECT_EQ(m.State(), menu::MS_DESTRUCTION);
    // Only finalising goes backwards, C to A; saving and destroying go forwards like the start-up
    // hooks.
    EXPECT_EQ(g_log, concat({hooks("DoCreated", "ABC"), hooks("DoLoad", "ABC"), hooks("DoInitialize", "ABC"),
                             hooks("DoAnalize", "ABC"), hooks("DoFinalize", "CBA"), hooks("DoSave", "ABC"),
                             hooks("DoDestroying", "ABC")}));
    // Counted while the manager is still in scope, so Destroy itself must have freed the modules.
    EXPECT_EQ(g_freed, 3);
}

TEST_F(ModuleFramework, AFailingHookLeavesOnlyTheCompletedPairsToUndo)
{
    // B fails in the hook; then the manager is destroyed. What runs afterwards:
    const struct {
        // Loading pairs with saving and initialising with finalising: a module whose first hook
        // did not complete is left out of the second. For DoLoad only A had loaded, so only A
        // saves, yet all three are destroyed. DoAnalize has no counterpart, so its failure takes
        // nothing out of the shutdown.
        const char* failIn;
        std::vector<std::string> afterFailure;
    } cases[] = {
        {"DoCreated", concat({hooks("DoDestroying", "A")})},
        {"DoLoad", concat({hooks("DoSave", "A"), hooks("DoDestroying", "ABC")})},
        {"DoInitialize", concat({hooks("DoFinalize", "A"), hooks("DoSave", "ABC"), hooks("DoDestroying", "ABC")})},
        {"DoAnalize", concat({hooks("DoFinalize", "CBA"), hooks("DoSave", "ABC"), hooks("DoDestroying", "ABC")})},
    };
    for (const auto& c : cases) {
        g_log.clear();
        g_freed = 0;
        TestManager m({{"A", ""}, {"B", c.failIn}, {"C", ""}});
        try {
            m.Start();
            FAIL() << c.failIn;
        } catch (const dsk::EQuorvani& e) {
            EXPECT_EQ(e.TechnicalText(), "failed in B");
        }
        const auto failedAt = std::find(g_log.begin(), g_log.end(), std::string("B.") + c.failIn);
        ASSERT_NE(failedAt, g_log.end());
        // For DoLoad the log begins with three DoCreated entries, A.DoLoad and B.DoLoad: B's entry
        // has index 4, before becomes 5, and the comparison starts right after the failure.
        const std::size_t before = static_cast<std::size_t>(failedAt - g_log.begin()) + 1;
        m.Destroy();
        EXPECT_EQ(std::vector<std::string>(g_log.begin() + static_cast<long>(before), g_log.end()), c.afterFailure)
            << c.failIn;
        // Every registered module is freed exactly once (with DoCreated failing, C never existed).
        EXPECT_EQ(g_freed, std::string(c.failIn) == "DoCreated" ? 2 : 3) << c.failIn;
    }
}

TEST_F(ModuleFramework, AFailingFinalSaveOrDestructionHookLeavesNoStepUndone)
{
    // Every step still runs for every module; the first exception travels on.
    const std::vector<std::vector<std::pair<std::string, std::string>>> setups = {
        {{"A", ""}, {"B", "DoFinalize"}, {"C", "DoSave"}},
        {{"A", ""}, {"B", "DoDestroying"}, {"C", ""}},
    };
    for (const auto& setup : setups) {
        g_freed = 0;
        TestManager m(setup);
        m.Start();
        g_log.clear();
        try {
            m.Destroy();
            ADD_FAILURE() << setup[1].second;
        } catch (const dsk::EQuorvani& e) {
            // In the first setup two hooks raise: B while finalising, then C while saving. The
            // text must be that of B, the earlier one.
            EXPECT_EQ(e.TechnicalText(), "failed in B");
        }
        EXPECT_EQ(g_log, concat({hooks("DoFinalize", "CBA"), hooks("DoSave", "ABC"), hooks("DoDestroying", "ABC")}));
        EXPECT_EQ(g_freed, 3);
    }
}

TEST_F(ModuleFramework, AssertionTexts)
{
    const std::string accessibility = "TManager.GetModule: Modules are only accessible during \r\n"
                                      "initialization, analization, browsing and finalization.";
    {
        // CreateModules has not run, so there is no module list yet. That check comes before the
        // one on the argument: AddModule(nullptr) complains of the list, not of the null.
        TestManager m;
        EXPECT_EQ(raised_assertion([&] { m.GetCount(); }), "TManager.GetCount: FModules not assigned.");
        EXPECT_EQ(raised_assertion([&] { m.GetModule(0); }), "TManager.GetModule: FModules not assigned.");
        EXPECT_EQ(raised_assertion([&] { m.LoadModules(); }), "TManager.LoadModules: FModules not assigned.");
        EXPECT_EQ(raised_assertion([&] { m.AddModule(nullptr); }), "TManager.AddModule: FModules not assigned.");
        // The text names GetCount, since Destroy meets that check first.
        EXPECT_EQ(raised_assertion([&] { m.Destroy(); }), "TManager.GetCount: FModules not assigned.");
    }
    TestManager m;
    m.CreateModules();
    EXPECT_EQ(raised_assertion([&] { m.GetModule(0); }), accessibility);
    EXPECT_EQ(raised_assertion([&] { m.AddModule(nullptr); }), "TManager.AddModule: aModule not assigned.");
    EXPECT_EQ(raised_assertion([&] { m.CreateModules(); }),
              "TManager.CreateModules: FModules should not be assigned yet.");
    m.LoadModules();
    EXPECT_EQ(raised_assertion([&] { m.GetModule(0); }), accessibility);
    // Lives on the stack, so it must not get registered: the manager frees its modules itself.
    Recorder stray("S");
    EXPECT_EQ(raised_assertion([&] { m.AddModule(&stray); }), "TManager.AddModule: Not in MS_CREATION state.");
    // A module made outside the creation state fails before it registers, and is freed.
    const int freedBefore = g_freed;
    EXPECT_EQ(raised_assertion([&] { m.CreateModule<Recorder>("late"); }),
              "TModule.Create: Manager not in MS_CREATION state.");
    EXPECT_EQ(g_freed, freedBefore + 1);
    EXPECT_EQ(m.GetCount(), 3);
    EXPECT_EQ(raised_assertion([&] { stray.Create(nullptr); }), "TModule.Create: [aManager] not assigned.");
    EXPECT_EQ(raised_assertion([&] { m.GetModule(0)->Load(); }), accessibility);

    // Hooks called in the wrong state.
    const struct {
        void (TModule::*call)();
        const char* text;
    } wrong[] = {
        {&TModule::Load, "TModule.Load: Manager not in MS_LOADING state."},
        {&TModule::Analize, "TModule.Analize: Manager not in MS_ANALIZATION state."},
        {&TModule::Finalize, "TModule.Finalize: Manager not in MS_FINALIZATION state."},
        {&TModule::Save, "TModule.Save: Manager not in MS_SAVEING state."},
        {&TModule::Destroy, "TModule.Destroy: Manager not in MS_DESTRUCTION state."},
    };
    // Sets the state directly to one in which GetModule works and all five calls in the table are
    // wrong. Initialize would be allowed here, so it is tried after the change to browsing.
    m.SetState(menu::MS_INITIALIZATION);
    TModule* a = m.GetModule(0);
    for (const auto& w : wrong)
        EXPECT_EQ(raised_assertion([&] { (a->*w.call)(); }), w.text);
    m.SetState(menu::MS_BROWSING);
    EXPECT_EQ(raised_assertion([&] { a->Initialize(); }),
              "TModule.Initialize: Manager not in MS_INITIALIZATION state.");
    m.Destroy();
}

} // namespace
