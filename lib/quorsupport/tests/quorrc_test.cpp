/*
 * Checks the reference count kept inside CQuorRC objects and the CQuorRCPtr that raises and lowers
 * it. A Counted object adds one to an int of the test when it is destroyed, so a deletion shows
 * without touching the dead object. The fixture records assertions in g_seen, which lets a test
 * prove that a misuse was reported or that nothing was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorsupport/quorrc.hpp"
#include "seen_asserts.hpp"

namespace {

using quor_test::g_seen;
using quor_test::record_assert;

class Counted : public CQuorRC {
public:
    explicit Counted(int* deleted) : m_deleted(deleted) {}
    ~Counted() override { ++*m_deleted; }
    int value = 7;

private:
    int* m_deleted;
};

class ReferenceCounting : public ::testing::Test {
protected:
    // Empties g_seen first, since it is shared and may hold entries of an earlier test. TearDown
    // puts the saved handler back even when a test has installed another one meanwhile.
    void SetUp() override
    {
        g_seen.clear();
        m_previous = GetAssertHandler();
        SetAssertHandler(&record_assert);
    }
    void TearDown() override { SetAssertHandler(m_previous); }
    AssertHandler m_previous = nullptr;
    int deleted = 0;
};

} // namespace

TEST_F(ReferenceCounting, LastReleaseDeletes)
{
    Counted* c = new Counted(&deleted);
    // A new object starts at 0, not 1: whoever creates it holds no reference until AddRef or a
    // CQuorRCPtr takes one.
    EXPECT_EQ(c->RefCount(), 0);
    c->AddRef();
    c->AddRef();
    EXPECT_EQ(c->Release(), 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(c->RefCount(), 1);
    EXPECT_EQ(c->Release(), 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(ReferenceCounting, DeletingAReferencedObjectAsserts)
{
    Counted* c = new Counted(&deleted);
    c->AddRef();
    // The recording handler returns, so the delete runs to its end after the report.
    delete c;
    EXPECT_EQ(deleted, 1);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].expression, "m_RefCount == 0");
    EXPECT_EQ(g_seen[0].message, "CQuorRC out of scope while m_RefCount != 0!");

    // With the game's handler the failure reaches the caller as an exception.
    SetAssertHandler(&ThrowAssertion);
    c = new Counted(&deleted);
    c->AddRef();
    try {
        // Counted's own destructor body runs before that of its base, so deleted is already 2 when
        // the exception leaves the delete.
        delete c;
        ADD_FAILURE() << "no exception";
    } catch (const CQuorException& e) {
        EXPECT_NE(std::string(e.what()).find("m_RefCount == 0\nCQuorRC out of scope while m_RefCount != 0!"),
                  std::string::npos);
    }
    EXPECT_EQ(deleted, 2);
}

TEST_F(ReferenceCounting, PointersHoldOneReferenceEach)
{
    int deleted_b = 0;
    Counted* a = new Counted(&deleted);
    Counted* b = new Counted(&deleted_b);
    {
        CQuorRCPtr<Counted> p(a);
        CQuorRCPtr<Counted> q(p);
        EXPECT_EQ(a->RefCount(), 2);
        q = p; // the same object: nothing changes
        const CQuorRCPtr<Counted>& same = p;
        p = same;
        EXPECT_EQ(a->RefCount(), 2);

        // The count of a goes from 2 to 1 and that of b from 0 to 1.
        q = b; // releases a, references b
        EXPECT_EQ(a->RefCount(), 1);
        EXPECT_EQ(b->RefCount(), 1);
        EXPECT_EQ(q->value, 7);

        CQuorRCPtr<Counted> r;
        EXPECT_FALSE(r.IsNotNull());
        r = q;
        EXPECT_EQ(b->RefCount(), 2);

        p.Reset();
        EXPECT_FALSE(p.IsNotNull());
        EXPECT_EQ(deleted, 1); // the last reference to a went
        p.Reset();             // a second reset is harmless
        EXPECT_EQ(deleted_b, 0);
    }
    EXPECT_EQ(deleted_b, 1); // q and r went out of scope
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(ReferenceCounting, NullPointerDereferenceAsserts)
{
    CQuorRCPtr<Counted> p;
    // Called by name because p->value would go on to read through the null it returns.
    EXPECT_EQ(p.operator->(), nullptr);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].expression, "m_Pointer");
}
