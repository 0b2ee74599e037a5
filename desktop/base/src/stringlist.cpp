/*
 * A list of strings, each with an optional object, that can keep itself sorted and can be loaded
 * from and saved to a text file. Searching and sorting share CompareText, so they agree on order
 * and equality, and upper and lower case of plain letters count as equal. While the list is
 * sorted, Find uses bisection and Add chooses the place, so calls that could break the order are
 * refused. Objects are only referred to and are not freed here.
 */
#include "desktop/stringlist.hpp"

#include <algorithm>

#include "desktop/utils.hpp"
#include "plat/file_access.hpp"

namespace dsk {

int TStringList::CompareText(const std::string& a, const std::string& b)
{
    return CompareStrings(a, b, 0);
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError(index);
}

void TStringList::InsertItem(int index, const std::string& s, TObject* object)
{
    // Checks nothing: the caller must have verified the index and, for a sorted list, the place.
    m_items.insert(m_items.begin() + index, Item{s, object});
}

int TStringList::Add(const std::string& s)
{
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const std::string& s, TObject* object)
{
    int index = GetCount();
    // Find also sets index when the text is absent, and then it is the place to insert. The
    // qualified name selects the bisection of this class even if a derived class has its own Find.
    // In an unsorted list the duplicate setting has no effect here.
    if (m_sorted && TStringList::Find(s, index)) {
        if (m_duplicates == dupIgnore)
            return index;
        if (m_duplicates == dupError)
            throw EListError("String list does not allow duplicates");
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(int index, const std::string& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const std::string& s, TObject* object)
{
    if (m_sorted)
        throw EListError("Operation not allowed on sorted string list");
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > GetCount())
        throw EListError(index);
    InsertItem(index, s, object);
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    m_items.erase(m_items.begin() + index);
}

void TStringList::Clear()
{
    m_items.clear();
}

int TStringList::IndexOf(const std::string& s) const
{
    if (m_sorted) {
        int index = 0;
        return TStringList::Find(s, index) ? index : -1;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (CompareText(m_items[static_cast<std::size_t>(i)].text, s) == 0)
            return i;
    return -1;
}

bool TStringList::Find(const std::string& s, int& index) const
{
    if (!m_sorted) {
        index = IndexOf(s);
        return index >= 0;
    }
    // Bisection to the first string that is not less than s.
    int lo = 0, hi = GetCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        // Everything before lo is less than s and everything from hi on is not. In "a", "c", "e" a
        // search for "d" ends with index 2 and the result false.
        if (CompareText(m_items[static_cast<std::size_t>(mid)].text, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < GetCount() && CompareText(m_items[static_cast<std::size_t>(lo)].text, s) == 0;
}

const std::string& TStringList::Get(int index) const
{
    CheckIndex(index);
    return m_items[static_cast<std::size_t>(index)].text;
}

void TStringList::Put(int index, const std::string& s)
{
    // A changed text could be out of order, and bisection would then miss items.
    if (m_sorted)
        throw EListError("Operation not allowed on sorted string list");
    CheckIndex(index);
    m_items[static_cast<std::size_t>(index)].text = s;
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return m_items[static_cast<std::size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    m_items[static_cast<std::size_t>(index)].object = object;
}

void TStringList::SetSorted(bool sorted)
{
    // The items are put in order before the flag is set, because Find trusts the flag. Switching
    // it off leaves the order as it is.
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::Sort()
{
    // Stable, so items that compare equal, such as "abc" and "ABC", keep their relative order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const Item& a, const Item& b) { return CompareText(a.text, b.text) < 0; });
}

std::string TStringList::Text() const
{
    std::string text;
    for (const Item& item : m_items) {
        text += item.text;
        // The last line gets an ending too, and SetText does not turn that into an extra empty
        // item.
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(const std::string& text)
{
    Clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        std::size_t stop = end;
        // Drops the carriage return of a CR LF pair. In a last line without a line feed it is kept
        // as text.
        if (stop > start && text[stop - 1] == '\r' && end != text.size())
            --stop;
        // Going through Add lets a sorted list order the lines and apply its duplicate setting, so
        // the number of items may be lower than the number of lines.
        Add(text.substr(start, stop - start));
        start = next;
    }
}

bool TStringList::LoadFromFile(const std::string& name)
{
    // Happens before the read, so the list is empty when loading fails.
    Clear();
    // Line files are small texts; 64 MiB is far beyond any of them.
    auto data = plat::file_access().read_all(name, std::size_t(64) << 20);
    if (!data)
        return false;
    SetText(std::string(data->begin(), data->end()));
    return true;
}

bool TStringList::SaveToFile(const std::string& name) const
{
    const std::string text = Text();
    return plat::file_access().replace(
        name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace dsk
