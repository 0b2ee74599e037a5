/*
 * Checks how singletons register with CSingletonKiller and how it deletes them. The types defined
 * here add their name to g_deleted when destroyed, so that list shows the order and number of
 * deletions. Creation registers an instance and FreeInstance ends them all; the fixture calls it
 * after each test so that no instance survives into the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorded_asserts.hpp"
#include "shared/singleton.hpp"
#include "testsupport/testsupport.hpp"

using Strings = std::vector<std::string>;

namespace {

Strings g_deleted;

// Each letter makes a distinct type with its own base class, and so its own separate instance.
template <char Name>
class NamedSingleton : public Singleton<NamedSingleton<Name>> {
public:
    ~NamedSingleton() override { g_deleted.push_back(std::string(1, Name)); }
};
using X = NamedSingleton<'X'>;
using Y = NamedSingleton<'Y'>;
using Z = NamedSingleton<'Z'>;

// With true as the second argument, Instance creates the object on demand, so no CreateInstance
// call is needed.
class Lazy : public Singleton<Lazy, true> {
public:
    ~Lazy() override { g_deleted.push_back("Lazy"); }
    int value = 0;
};

class Singletons : public ::testing::Test {
protected:
    void SetUp() override { g_deleted.clear(); }
    void TearDown() override { CSingletonKiller::FreeInstance(); }
};

} // namespace

TEST_F(Singletons, FreedLastRegisteredFirst)
{
    X::CreateInstance();
    Y::CreateInstance();
    Lazy::Instance().value = 5; // made on first use, registered then
    Z::CreateInstance();
    EXPECT_EQ(CSingletonKiller::Instance().Count(), 4);
    EXPECT_EQ(Lazy::Instance().value, 5);

    CSingletonKiller::FreeInstance();
    EXPECT_EQ(g_deleted, (Strings{"Z", "Lazy", "Y", "X"}));

    // Everything is gone and the next run starts afresh.
    g_deleted.clear();
    // 0 instead of the earlier 5 shows that a new object was built.
    EXPECT_EQ(Lazy::Instance().value, 0);
    X::CreateInstance();
    EXPECT_EQ(CSingletonKiller::Instance().Count(), 2);
}

TEST_F(Singletons, MisuseAssertsAndKeepsOneOfEach)
{
    RecordedAsserts asserts;
    X::CreateInstance();
    X* first = &X::Instance();
    X::CreateInstance();
    EXPECT_EQ(asserts.Take(), Strings{"m_Instance == 0"});
    EXPECT_EQ(&X::Instance(), first);

    CSingletonKiller::Instance().Add(nullptr);
    // Creation has already registered this instance; a second entry would lead to a double delete.
    CSingletonKiller::Instance().Add(first);
    EXPECT_EQ(asserts.Take(), (Strings{"a_Singleton != 0", "*i != a_Singleton"}));
    EXPECT_EQ(CSingletonKiller::Instance().Count(), 1);

    CSingletonKiller::FreeInstance();
    EXPECT_EQ(g_deleted, Strings{"X"}); // deleted once
}

TEST(SingletonsDeathTest, ExplicitInstanceAfterFreeInstanceIsFatal)
{
    testsupport::ScratchDir dir;
    Y::CreateInstance();
    // Freeing also resets the instance pointer to null, so the later access fails the assertion
    // instead of using a deleted object.
    CSingletonKiller::FreeInstance();
    EXPECT_EXIT(Y::Instance(), ::testing::ExitedWithCode(1), "Fout: Assertion fails .*m_Instance != 0");
}
