#pragma once
// `TStringList`: strings with an attached object each, unsorted or sorted (bisection
// search), with a policy for duplicates. Strings compare without regard to case, by the
// collating comparison (`CompareStrings` without options).
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"

namespace dsk {

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TQuorObject {
public:
    TStringList() = default;
    const char* ClassName() const override { return "TStringList"; }

    // Appends (or, sorted, inserts in order); returns the index. A sorted list applies
    // the duplicates policy: ignore returns the existing index, error raises
    // EListError "String list does not allow duplicates".
    virtual int Add(const std::string& s);
    int AddObject(const std::string& s, TObject* object);
    // Not allowed on a sorted list ("Operation not allowed on sorted string list").
    void Insert(int index, const std::string& s);
    void InsertObject(int index, const std::string& s, TObject* object);
    void Delete(int index);
    void Clear();
    // The index of the string, or -1.
    virtual int IndexOf(const std::string& s) const;
    // Sorted: bisection; `index` is where the string is or would go. Unsorted lists use
    // IndexOf.
    virtual bool Find(const std::string& s, int& index) const;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    const std::string& Get(int index) const;
    void Put(int index, const std::string& s);
    TObject* GetObject(int index) const;
    void PutObject(int index, TObject* object);

    bool Sorted() const { return m_sorted; }
    // Setting it sorts the list.
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates d) { m_duplicates = d; }
    void Sort();

    // Line files: the bytes of each line are kept; lines end in CRLF when written and in
    // CRLF or LF when read. Names go through the file-access seam (and so the path
    // resolver). Loading empties the list first and answers false when the file cannot
    // be read; saving replaces the file at once and answers false on failure, leaving the
    // old file whole.
    bool LoadFromFile(const std::string& name);
    bool SaveToFile(const std::string& name) const;
    // The lines joined, each followed by CRLF; and the reverse.
    std::string Text() const;
    void SetText(const std::string& text);

    // The comparison of the list: CompareStrings without options.
    static int CompareText(const std::string& a, const std::string& b);

protected:
    void CheckIndex(int index) const;
    void InsertItem(int index, const std::string& s, TObject* object);

private:
    struct Item {
        std::string text;
        TObject* object;
    };
    std::vector<Item> m_items;
    bool m_sorted = false;
    TDuplicates m_duplicates = dupIgnore;
};

} // namespace dsk
