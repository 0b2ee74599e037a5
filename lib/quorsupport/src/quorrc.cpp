/*
 * Drops references and deletes the object at the last one.
 */
#include "quorsupport/quorrc.hpp"

int CQuorRC::Release()
{
    // Kept in a local, since the member is gone after the delete.
    const int count = --m_RefCount;
    if (count == 0)
        delete this;
    return count;
}

CQuorRC::~CQuorRC() noexcept(false)
{
    QUOR_ASSERT_MSG(m_RefCount == 0, "CQuorRC out of scope while m_RefCount != 0!");
}
