#pragma once
// Zip archives of one folder's files (libzip): packing a folder's regular files stored by
// their file name alone, and reading an archive's entries back.
#include <string>
#include <vector>

namespace plat::zip {

// Failure codes of pack_folder besides libzip's own (ZIP_ER_*, all below 100).
enum : int {
    kPackOk = 0,
    kPackNoFolder = 100, // the folder cannot be listed
    kPackNoTarget = 101, // the target exists and cannot be replaced, or no temporary file
};

// Packs every regular file directly inside `folder` (no sub-folders) into a new archive
// at `archive`, each stored under its file name, deflated. The archive is written under a
// temporary name beside the target and renamed over it at the end, so a failure leaves
// no half archive (an earlier file of that name stays as it was). Returns 0 or the
// failure code (libzip's error code, or one of the codes above).
int pack_folder(const std::string& archive, const std::string& folder);

struct Entry {
    std::string name;
    std::string data;
};
// The entries of an archive in their stored order; false (and nothing) when the bytes or
// the file are not a readable archive.
bool read_archive(const std::string& bytes, std::vector<Entry>& entries);
bool read_archive_file(const std::string& path, std::vector<Entry>& entries);

} // namespace plat::zip
