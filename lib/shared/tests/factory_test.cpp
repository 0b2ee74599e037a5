/*
 * Tests a factory that makes objects by type name through registered creators and keeps what it
 * makes. The fixture registers two creators, and the tests check lookup, the text of refusals and
 * the order of removal. Deletions are counted in the base destructor, which shows that the factory
 * deletes its objects, while an object made directly by a creator is left to the caller.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shared/factory.hpp"

namespace {

struct Base {
    // Virtual, so deleting through a Base pointer is valid for Apple and Pear, and each deletion
    // counts once.
    virtual ~Base() { ++s_Deleted; }
    virtual std::string Kind() const { return "base"; }
    static int s_Deleted;
};
int Base::s_Deleted = 0;

struct Apple : Base {
    std::string Kind() const override { return "apple"; }
};
struct Pear : Base {
    std::string Kind() const override { return "pear"; }
};

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The exception's text: the header with file and line, then the message.
std::string TextOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CFacManException& e) {
        return e.what();
    }
    return "no exception";
}

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Apple.SetTypeName("Apple");
        m_Pear.SetTypeName("Pear");
        m_Factory.AddCreator(&m_Apple);
        m_Factory.AddCreator(&m_Pear);
    }
    // Declared before the factory that gets their addresses, so the creators are destroyed after
    // it.
    CommonCreator<Base, Apple> m_Apple;
    CommonCreator<Base, Pear> m_Pear;
    FactoryManager<Base> m_Factory;
};

TEST_F(FactoryTest, CreatesByNameInAnyCaseAndKeepsTheObjects)
{
    // The index follows the order of the AddCreator calls: Apple is 0, Pear is 1.
    EXPECT_EQ(m_Factory.FindCreator("PEAR"), 1);
    EXPECT_EQ(m_Factory.FindCreator("Plum"), -1);
    Base* pear = m_Factory.Create("pear");
    Base* apple = m_Factory.Create("APPLE");
    EXPECT_EQ(pear->Kind(), "pear");
    EXPECT_EQ(apple->Kind(), "apple");
    ASSERT_EQ(m_Factory.Objects().Count(), 2);
    EXPECT_EQ(m_Factory.Objects()[0], pear);
    EXPECT_EQ(m_Factory.Objects()[1], apple);
}

TEST_F(FactoryTest, RefusalsCarryHeaderAndMessage)
{
    CommonCreator<Base, Apple> again;
    // Differs from the registered "Apple" only in case, which is enough to be refused as a
    // duplicate.
    again.SetTypeName("apple");
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { m_Factory.AddCreator(nullptr); }, "NULL-pointer passed as a creator"},
        {[&] { m_Factory.AddCreator(&again); }, "Trying to add creator that already exists!"},
        {[&] { m_Factory.Create("Car"); }, "Unable to find typecreator :Car"},
        {[&] { m_Factory.RemoveObject(0); }, "Illegal object-index to remove : 0"},
        {[&] { m_Factory.RemoveObject(-1); }, "Illegal object-index to remove : -1"},
    };
    for (const Case& c : cases) {
        std::string text = TextOf(c.call);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(text.rfind("FacMan exception in: shared/", 0), 0u) << text;
        EXPECT_TRUE(EndsWith(text, ")\n" + c.message)) << text;
    }
    EXPECT_EQ(m_Factory.Creators().Count(), 2);
}

TEST_F(FactoryTest, RemoveDeletesInOrderAndTheDestructorDeletesTheRest)
{
    // The counter is static and keeps deletions from earlier tests, so it is reset here.
    Base::s_Deleted = 0;
    {
        FactoryManager<Base> factory;
        factory.AddCreator(&m_Apple);
        factory.AddCreator(&m_Pear);
        Base* a = factory.Create("Apple");
        factory.Create("Pear");
        Base* c = factory.Create("Apple");
        // Removes the pear and closes the gap, so c moves from index 2 to 1 and index 2 becomes
        // illegal.
        factory.RemoveObject(1);
        EXPECT_EQ(Base::s_Deleted, 1);
        ASSERT_EQ(factory.Objects().Count(), 2);
        EXPECT_EQ(factory.Objects()[0], a);
        EXPECT_EQ(factory.Objects()[1], c);
        EXPECT_EQ(TextOf([&] { factory.RemoveObject(2); }).find("Illegal object-index to remove : 2") !=
                      std::string::npos,
                  true);
    }
    // One object went through RemoveObject and the other two when the factory left its scope.
    EXPECT_EQ(Base::s_Deleted, 3);
}

TEST(CommonCreatorTest, NameIsCBaseUntilSet)
{
    CommonCreator<Base, Apple> creator;
    EXPECT_EQ(creator.GetTypeName(), "CBase");
    Base* made = creator.Create();
    EXPECT_EQ(made->Kind(), "apple");
    delete made;
}

} // namespace
