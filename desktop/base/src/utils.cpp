/*
 * Supplies string comparison in a fixed sort order, along with small helpers for text, numbers and
 * memory, and a string list that guards against duplicates. CompareStrings prepares copies of both
 * texts, removes accents to find out whether the difference goes beyond them, and then compares by
 * weights derived from one table of 256 bytes. The texts are handled as single bytes.
 * TUniqueStringList adds a duplicate check for unsorted lists and can own its objects.
 */
#include "desktop/utils.hpp"

#include <array>
#include <cstring>

namespace dsk {
namespace {

// Each entry is a byte value and its index is the place of that value in the sort order. Each
// value has to occur exactly once, because the weights are made by inverting this table.
constexpr unsigned char kCollation[256] = {
    0x20, 0x9E, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x16, 0x1F, 0x15, 0x01, 0x80, 0x00, 0x8D, 0x8E, //
    0x8F, 0x90, 0x9D, 0x1E, 0x0C, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x17, 0x0B, 0x81, 0x0D, //
    0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x0A, 0x7F, 0xA0, 0x09, 0x21, 0xBB, 0xAB, 0x94, 0x93, //
    0x22, 0x84, 0x23, 0x24, 0x25, 0x26, 0x82, 0x8B, 0x91, 0x92, 0x9B, 0x27, 0x28, 0x29, 0x2A, 0x2B, //
    0x2C, 0x97, 0x96, 0xAD, 0x2D, 0x2E, 0x2F, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x5B, 0x5C, //
    0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E, 0x83, 0x85, 0x86, 0x87, 0x88, 0x89, 0x95, 0x98, //
    0x99, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAC, 0xAE, 0xAF, 0xB0, 0xB1, //
    0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xBA, 0xBC, 0xBD, 0xBE, 0xBF, 0xD7, 0xF7, 0x30, 0x31, 0xB9, 0x32, //
    0xB2, 0xB3, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x61, 0x41, 0xC0, 0xE0, 0xC1, 0xE1, 0xE2, //
    0xC2, 0xE4, 0xC4, 0xC3, 0xE3, 0xC5, 0xE5, 0xE6, 0xC6, 0x42, 0x62, 0x43, 0x63, 0xC7, 0xE7, 0x64, //
    0x44, 0xD0, 0xF0, 0x45, 0x65, 0xC8, 0xE8, 0xE9, 0xC9, 0xEA, 0xCA, 0xEB, 0xCB, 0x46, 0x66, 0x47, //
    0x67, 0x68, 0x48, 0x49, 0x69, 0xEC, 0xCC, 0xED, 0xCD, 0xEE, 0xCE, 0xCF, 0xEF, 0x4A, 0x6A, 0x4B, //
    0x6B, 0x6C, 0x4C, 0x4D, 0x6D, 0x4E, 0x6E, 0xD1, 0xF1, 0x6F, 0x4F, 0xD2, 0xF2, 0xF3, 0xD3, 0xF4, //
    0xD4, 0xF6, 0xD6, 0xD5, 0xF5, 0x8C, 0x9C, 0x50, 0x70, 0x51, 0x71, 0x72, 0x52, 0x73, 0x53, 0x9A, //
    0x8A, 0xDF, 0x74, 0x54, 0x55, 0x75, 0xF9, 0xD9, 0xDA, 0xFA, 0xFB, 0xDB, 0xDC, 0xFC, 0x76, 0x56, //
    0x77, 0x57, 0x58, 0x78, 0x59, 0x79, 0xFD, 0xDD, 0x9F, 0xFF, 0x5A, 0x7A, 0xDE, 0xFE, 0xF8, 0xD8, //
};

struct Weights {
    // Weight per byte value with case kept apart: the value found at index 9 gets weight 10.
    std::array<int, 256> w1{};
    // The same weights, but with lower case letters given the weight of their capital.
    std::array<int, 256> w2{};
    Weights()
    {
        for (int pos = 0; pos < 256; ++pos)
            w1[kCollation[pos]] = pos + 1;
        w2 = w1;
        for (int c = 'a'; c <= 'z'; ++c)
            w2[static_cast<std::size_t>(c)] = w1[static_cast<std::size_t>(c - 0x20)];
        // These three codes take the weight of the code 0x20 below them, as 0xE9 does from 0xC9.
        for (int c = 0xE9; c <= 0xEB; ++c)
            w2[static_cast<std::size_t>(c)] = w1[static_cast<std::size_t>(c - 0x20)];
    }
};

const Weights& weights()
{
    // Built at the first call and shared from then on.
    static const Weights w;
    return w;
}

int table_compare(const std::string& x, const std::string& y, const std::array<int, 256>& w)
{
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast is needed because char may be signed, and a negative value would index outside
        // the array.
        const int a = w[static_cast<unsigned char>(x[i])];
        const int b = w[static_cast<unsigned char>(y[i])];
        if (a != b)
            return a < b ? -1 : 1;
    }
    // When one text is the start of the other, the shorter one comes first.
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

std::string ascii_upper(std::string s)
{
    // Touches plain letters only, which is enough here because the accents have been removed
    // before.
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 0x20);
    return s;
}

} // namespace

const unsigned char* CollationOrder()
{
    return kCollation;
}

void StripAccents(std::string& s)
{
    // Replaces one byte by one byte and keeps the case, so the length and all positions stay the
    // same.
    for (char& ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        char to = 0;
        if (c >= 0xC0 && c <= 0xC5)
            to = 'A';
        else if (c == 0xC7)
            to = 'C';
        else if (c >= 0xC8 && c <= 0xCB)
            to = 'E';
        else if (c >= 0xCC && c <= 0xCF)
            to = 'I';
        else if (c == 0xD1)
            to = 'N';
        else if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8)
            to = 'O';
        else if (c >= 0xD9 && c <= 0xDC)
            to = 'U';
        else if (c == 0xDD)
            to = 'Y';
        else if (c >= 0xE0 && c <= 0xE5)
            to = 'a';
        else if (c == 0xE7)
            to = 'c';
        else if (c >= 0xE8 && c <= 0xEB)
            to = 'e';
        else if (c >= 0xEC && c <= 0xEF)
            to = 'i';
        else if (c == 0xF1)
            to = 'n';
        else if ((c >= 0xF2 && c <= 0xF6) || c == 0xF8)
            to = 'o';
        else if (c >= 0xF9 && c <= 0xFC)
            to = 'u';
        else if (c == 0xFD || c == 0xFF)
            to = 'y';
        if (to)
            ch = to;
    }
}

int CompareStrings(const std::string& s1, const std::string& s2, TCompareOptions options)
{
    std::string a = s1, b = s2;
    // Only the first matching option counts. With coCommonLength "abcd" and "ab" are equal in
    // either order. With coFirstStartsWithSecond only the first text is cut, so "abcd" against
    // "ab" gives 0 but "a" against "ab" gives -1.
    if (options & coCommonLength) {
        const std::size_t n = std::min(a.size(), b.size());
        a.resize(n);
        b.resize(n);
    } else if (options & coFirstStartsWithSecond) {
        if (a.size() > b.size())
            a.resize(b.size());
    } else if (options & coSecondStartsWithFirst) {
        if (b.size() > a.size())
            b.resize(a.size());
    }
    std::string sa = a, sb = b;
    StripAccents(sa);
    StripAccents(sb);
    const Weights& w = weights();
    if (options & coCaseSensitive)
        return sa == sb ? table_compare(a, b, w.w1) : table_compare(sa, sb, w.w1);
    // Accents decide only when the texts are otherwise the same. "élan" comes before "elf", since
    // without accents the a precedes the f, while "élan" and "elan" still differ because the
    // original texts are then compared. With option 0, "ABC" and "abc" give 0.
    return ascii_upper(sa) == ascii_upper(sb) ? table_compare(a, b, w.w2) : table_compare(sa, sb, w.w2);
}

std::string DoubleChars(const std::string& s, const std::string& chars)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        out += c;
        // A character named in chars is written twice: "a&b" with "&" becomes "a&&b", which
        // RemoveSingleChars turns back.
        if (chars.find(c) != std::string::npos)
            out += c;
    }
    return out;
}

int CompareInt(int a, int b)
{
    // Comparing instead of subtracting avoids overflow for values far apart.
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::intptr_t PtrDiff(const void* first, const void* second)
{
    // Positive when second lies at the higher address.
    return reinterpret_cast<std::intptr_t>(second) - reinterpret_cast<std::intptr_t>(first);
}

void ZeroRange(void* block, std::size_t from, std::size_t to)
{
    Assert(from > 0, "Assertion failure");
    Assert(to >= from, "Assertion failure");
    // Both offsets are included: from 4 to 7 clears four bytes. As from must be above 0, the first
    // byte of the block is left alone.
    std::memset(static_cast<unsigned char*>(block) + from, 0, to - from + 1);
}

TUniqueStringList::~TUniqueStringList()
{
    // After a complete BeforeDestroy the slots are null and this does nothing. If a release step
    // failed there, the objects still in the list are deleted here.
    if (m_ownsObjects)
        for (int i = GetCount() - 1; i >= 0; --i)
            delete GetObject(i);
}

void TUniqueStringList::BeforeDestroy()
{
    if (!m_ownsObjects)
        return;
    // Each object leaves the list before it is freed, so a failing one is not freed twice.
    for (int i = GetCount() - 1; i >= 0; --i) {
        TObject* object = GetObject(i);
        PutObject(i, nullptr);
        TObject::Free(object);
    }
}

int TUniqueStringList::Add(const std::string& s)
{
    // A sorted list handles duplicates itself in AddObject, and with dupAccept there is nothing to
    // check.
    if (Sorted() || Duplicates() == dupAccept)
        return TStringList::Add(s);
    const int found = IndexOf(s);
    if (found < 0)
        return TStringList::Add(s);
    if (Duplicates() == dupError)
        throw EListError(std::string(ClassName()) + ".Add: " + "List cannot contain duplicates: " + s);
    // With dupIgnore the index of the existing string is returned and nothing is added.
    return found;
}

bool TUniqueStringList::Find(const std::string& s, int& index) const
{
    if (Sorted())
        return TStringList::Find(s, index);
    index = IndexOf(s);
    return index >= 0;
}

TUniqueStringList* CreateUniqueStringList(std::uint8_t options)
{
    auto* list = new TUniqueStringList((options & uslOwnsObjects) != 0);
    // The list starts out refusing duplicates with an error. Sorting is switched on while it is
    // still empty, and the caller has to free the result.
    list->SetDuplicates(dupError);
    if (options & uslSorted)
        list->SetSorted(true);
    return list;
}

} // namespace dsk
