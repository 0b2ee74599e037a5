#pragma once
// Text and small numeric helpers of the desktop library: the collating comparison over
// the code page 1252 collation table, accent stripping, character doubling for SQL text
// literals, the list of strings that refuses duplicates.
#include <cstdint>
#include <string>

#include "desktop/stringlist.hpp"

namespace dsk {

// Option bits of CompareStrings. Of the three cutting options only the first one set,
// in the order 1, 2, 4, applies.
enum TCompareOption : std::uint8_t {
    coCommonLength = 1,          // both texts cut to the shorter length
    coFirstStartsWithSecond = 2, // the first cut to the second's length when longer
    coSecondStartsWithFirst = 4, // the second cut to the first's length when longer
    coCaseSensitive = 16,
};
using TCompareOptions = std::uint8_t;

// -1, 0 or 1. Texts that are equal once accents are stripped are ordered by their
// accented forms; others by their stripped forms.
int CompareStrings(const std::string& s1, const std::string& s2, TCompareOptions options);
// The 256 codes in ascending collation order (a permutation of 0..255).
const unsigned char* CollationOrder();
void StripAccents(std::string& s);
// The text with every character that occurs in `chars` written twice.
std::string DoubleChars(const std::string& s, const std::string& chars);
int CompareInt(int a, int b);
// Second minus first, in bytes.
std::intptr_t PtrDiff(const void* first, const void* second);
// Sets the bytes `from` to `to` (both included) of the block to 0; `from` must be above 0
// and `to` at least `from`.
void ZeroRange(void* block, std::size_t from, std::size_t to);

// A string list that, unsorted, finds duplicates itself (the list's case-insensitive
// comparison) and may own the objects of its strings.
class TUniqueStringList : public TStringList {
public:
    explicit TUniqueStringList(bool ownsObjects) : m_ownsObjects(ownsObjects) {}
    ~TUniqueStringList() override;
    const char* ClassName() const override { return "TUniqueStringList"; }
    int Add(const std::string& s) override;
    bool Find(const std::string& s, int& index) const override;
    bool OwnsObjects() const { return m_ownsObjects; }
    // Frees the objects, the last string's first, when the list owns them.
    void BeforeDestroy() override;

private:
    bool m_ownsObjects;
};

enum : std::uint8_t { uslSorted = 1, uslOwnsObjects = 2 };
// A new unique list with the duplicates policy error; the option bits set sorting and
// ownership of the objects.
TUniqueStringList* CreateUniqueStringList(std::uint8_t options);

} // namespace dsk
