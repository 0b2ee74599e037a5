/*
 * Packs a folder's files into a zip archive and reads archives back into memory, both through
 * libzip. Packing lists and sorts the files, builds the archive under a temporary name and renames
 * it over the target once complete. Reading from a path loads the whole file and then takes the
 * same route as reading from bytes, where the caller's entries are filled only after the last one
 * was read without error.
 */
#include "plat/zip.hpp"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace plat::zip {

namespace fs = std::filesystem;

namespace {

// A free temporary name beside the target: "<target>.<n>.tmp".
std::string temporary_beside(const std::string& target)
{
    // A name whose check fails counts as taken. After 1000 tries the empty result makes
    // pack_folder return kPackNoTarget.
    for (int n = 0; n < 1000; ++n) {
        const std::string name = target + "." + std::to_string(n) + ".tmp";
        std::error_code ec;
        if (!fs::exists(name, ec) && !ec)
            return name;
    }
    return {};
}

// Call it before zip_discard, which frees the archive along with its error. An unset error becomes
// ZIP_ER_INTERNAL, so a failure is never returned as 0.
int error_of(zip_t* archive)
{
    const int code = zip_error_code_zip(zip_get_error(archive));
    return code != ZIP_ER_OK ? code : ZIP_ER_INTERNAL;
}

} // namespace

int pack_folder(const std::string& archive, const std::string& folder)
{
    std::vector<fs::path> files;
    {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec)
            return kPackNoFolder;
        for (const fs::directory_entry& e : it) {
            std::error_code fec;
            if (e.is_regular_file(fec))
                files.push_back(e.path());
        }
    }
    // Directory listings come in no fixed order; sorting makes the stored order depend on the
    // names alone.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });

    const std::string temp = temporary_beside(archive);
    if (temp.empty())
        return kPackNoTarget;
    int err = 0;
    // ZIP_EXCL makes the open fail if another program took the name since the check.
    zip_t* z = zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
    if (!z)
        return err != 0 ? err : ZIP_ER_OPEN;
    for (const fs::path& file : files) {
        // Offset 0 and length -1 take the whole file. libzip reads the contents in zip_close, so a
        // read error can first show there.
        zip_source_t* source = zip_source_file(z, file.c_str(), 0, -1);
        if (!source) {
            const int code = error_of(z);
            zip_discard(z);
            return code;
        }
        if (zip_file_add(z, file.filename().c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
            // The archive owns the source only once the add succeeds; until then it must be freed
            // here.
            zip_source_free(source);
            const int code = error_of(z);
            zip_discard(z);
            return code;
        }
    }
    if (zip_close(z) < 0) {
        const int code = error_of(z);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(z);
        std::remove(temp.c_str());
        return code;
    }
    if (files.empty()) {
        // libzip writes no file for an empty archive: the 22-byte end record alone.
        std::ofstream out(temp, std::ios::binary);
        static const char kEmpty[22] = {'P', 'K', 5, 6};
        out.write(kEmpty, sizeof kEmpty);
        if (!out) {
            std::remove(temp.c_str());
            return ZIP_ER_WRITE;
        }
    }
    std::error_code ec;
    fs::rename(temp, archive, ec);
    if (ec) {
        // This overwrites ec, but the code returned does not depend on it.
        fs::remove(temp, ec);
        return kPackNoTarget;
    }
    return kPackOk;
}

namespace {

bool read_all(zip_t* z, std::vector<Entry>& entries)
{
    // Collected apart, so a failure midway leaves the caller's vector untouched.
    std::vector<Entry> found;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return false;
        Entry e;
        e.name = st.name;
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (!f)
            return false;
        char buffer[8192];
        for (;;) {
            // Returns the bytes read, 0 at the entry's end and a negative value on error.
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0) {
                zip_fclose(f);
                return false;
            }
            if (n == 0)
                break;
            e.data.append(buffer, static_cast<std::size_t>(n));
        }
        if (zip_fclose(f) != 0)
            return false;
        found.push_back(std::move(e));
    }
    entries = std::move(found);
    return true;
}

} // namespace

bool read_archive(const std::string& bytes, std::vector<Entry>& entries)
{
    entries.clear();
    if (bytes.size() < 22) // shorter than the end record: not an archive
        return false;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller, so bytes must outlive the archive opened on it.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_error_fini(&error);
    if (!source)
        return false;
    zip_error_init(&error);
    zip_t* z = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!z) {
        // Only a successful open takes over the source.
        zip_source_free(source);
        return false;
    }
    const bool ok = read_all(z, entries);
    // Nothing was changed, so the archive is dropped without writing; this frees the source too.
    zip_discard(z);
    if (!ok)
        entries.clear();
    return ok;
}

bool read_archive_file(const std::string& path, std::vector<Entry>& entries)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // read_archive, which otherwise clears the entries, is not reached here.
        entries.clear();
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return read_archive(bytes, entries);
}

} // namespace plat::zip
