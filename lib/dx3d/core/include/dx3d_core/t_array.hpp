#pragma once
// T_ARRAY: a named array of a fixed number of elements, made together by alloc, with a
// used flag per element. A slot's index is the handle the rest of the game keeps. Misuse
// (a bad index, a full or unallocated array, a negative size) ends the program through
// fatal_error; the array and type names appear in every message and log line.
#include <cstdint>
#include <cstring>
#include <new>

#include "dx3d_core/named_arrays.hpp"
#include "plat/crt.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"

template <class T>
class T_ARRAY {
public:
    static constexpr int kNameSize = 25;

    T_ARRAY(const char* a_array_name, const char* a_type_name)
    {
        set_names(a_array_name, a_type_name);
        write_debug_log("T_ARRAY : init  %-16.16s %-16.16s[%d] (no alloc)\n", m_type_name, m_array_name, 0);
    }
    // Names and at once the storage (only the alloc line is logged).
    T_ARRAY(const char* a_array_name, const char* a_type_name, int a_size)
    {
        set_names(a_array_name, a_type_name);
        alloc(a_size);
    }
    explicit T_ARRAY(const T_ARRAY_NAMES& a_names) : T_ARRAY(a_names.array_name, a_names.type_name) {}
    ~T_ARRAY() { destroy(); }
    T_ARRAY(const T_ARRAY&) = delete;
    T_ARRAY& operator=(const T_ARRAY&) = delete;

    // n fresh default-constructed elements, all free; an earlier allocation goes first.
    void alloc(int a_size)
    {
        if (m_status != 0)
            destroy();
        if (a_size < 0)
            fatal_error(" %s(%d) : T_ARRAY(construction) illegal array size %s %s[0..%d]\n", __FILE__, __LINE__,
                        m_type_name, m_array_name, a_size);
        m_elements = new T[static_cast<unsigned>(a_size)]();
        m_size = a_size;
        m_last = 0;
        m_used = new unsigned char[static_cast<unsigned>(a_size)];
        write_debug_log("T_ARRAY : alloc %-16.16s %-16.16s[%d] ok\n", m_type_name, m_array_name, m_size);
        m_status = 1;
        std::memset(m_used, 0, static_cast<unsigned>(a_size));
    }

    // A free slot, marked used: the search starts at the slot handed out last and wraps
    // once to the start.
    int get_new()
    {
        if (m_status == 0)
            fatal_error(" %s(%d) : T_ARRAY::get_new %s[%d] of type %s not initialized\n", __FILE__, __LINE__,
                        m_array_name, m_size, m_type_name);
        int found = -1;
        for (int i = m_last; i < m_size && found < 0; ++i)
            if (m_used[i] == 0)
                found = i;
        for (int i = 0; i < m_last && found < 0; ++i)
            if (m_used[i] == 0)
                found = i;
        if (found < 0)
            fatal_error(" %s(%d) : T_ARRAY::new array %s[0..%d] of type %s : not enough elements\n", __FILE__, __LINE__,
                        m_array_name, m_size, m_type_name);
        m_used[found] = 1;
        m_last = found;
        return found;
    }

    // The used flag of slot i; an index outside 0..size-1 is fatal. An array without
    // storage has no slot in use.
    bool get_used(int a_index) const
    {
        if (a_index < 0 || a_index >= m_size)
            fatal_error(" %s(%d) : T_ARRAY::get_used : illegal index %d, array %s[%d] of type %s\n", __FILE__, __LINE__,
                        a_index, m_array_name, m_size, m_type_name);
        return m_status != 0 && m_used[a_index] != 0;
    }

    // The highest slot in use; -1 when none is or the array has no storage. The flags are
    // read eight at a time while all eight are clear (the race asks twice a frame of an
    // array of thousands whose slots in use sit at its start).
    int last_used() const
    {
        if (m_status == 0)
            return -1;
        int i = m_size;
        for (; i >= 8; i -= 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, m_used + (i - 8), sizeof eight);
            if (eight != 0)
                break;
        }
        for (; i > 0; --i)
            if (m_used[i - 1] != 0)
                return i - 1;
        return -1;
    }

    // Frees slot i; the element keeps its contents. An index outside the array (-1 is
    // "none") asserts and changes nothing.
    void free(int a_index)
    {
        QUOR_ASSERT(a_index >= 0 && a_index < m_size && m_status != 0);
        if (a_index < 0 || a_index >= m_size || m_status == 0)
            return;
        m_used[a_index] = 0;
    }

    void free_all()
    {
        if (m_status == 0)
            fatal_error(" %s(%d) : T_ARRAY::free_all %s[%d] of type %s not initialized\n", __FILE__, __LINE__,
                        m_array_name, m_size, m_type_name);
        std::memset(m_used, 0, static_cast<unsigned>(m_size));
        m_last = 0;
    }

    // Releases the storage (the element destructors run). Size and search start keep
    // their values until the next alloc.
    void destroy()
    {
        if (m_status == 1) {
            write_debug_log("T_ARRAY : deleting %-16.16s %-16.16s[%d]\n", m_type_name, m_array_name, m_size);
            delete[] m_elements;
            m_elements = nullptr;
        }
        if (m_status != 0) {
            delete[] m_used;
            m_used = nullptr;
            m_status = 0;
        }
        write_debug_log("  - done deleting T_ARRAY\n");
    }

    // Unchecked element access; the owner keeps to 0..size()-1.
    T& operator[](int a_index) { return m_elements[a_index]; }
    const T& operator[](int a_index) const { return m_elements[a_index]; }

    int size() const { return m_size; }
    int status() const { return m_status; }
    const char* array_name() const { return m_array_name; }
    const char* type_name() const { return m_type_name; }

private:
    void set_names(const char* a_array_name, const char* a_type_name)
    {
        // Names are at most 24 characters; a longer one is cut so the copy stays terminated.
        plat::copy_bounded(m_array_name, kNameSize, a_array_name ? a_array_name : "");
        plat::copy_bounded(m_type_name, kNameSize, a_type_name ? a_type_name : "");
    }

    T* m_elements = nullptr;
    int m_size = 0;
    int m_last = 0;
    int m_status = 0;
    unsigned char* m_used = nullptr;
    char m_array_name[kNameSize] = {};
    char m_type_name[kNameSize] = {};
};
