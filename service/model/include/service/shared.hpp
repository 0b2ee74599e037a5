#pragma once
// Small routines the service tool's forms, report model and system-information collectors
// share: message boxes with the program's title, file and folder routines, the tool's own
// version and language from the registry, text routines and the user's block of a report.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "desktop/quormessages.hpp"
#include "desktop/variant.hpp"

namespace svc {

class TUser;

dsk::TQuorMsgResult AskYesNo(const std::string& text);
dsk::TQuorMsgResult WarnYesNo(const std::string& text);
dsk::TQuorMsgResult ShowWarning(const std::string& text);
dsk::TQuorMsgResult ShowError(const std::string& text);
dsk::TQuorMsgResult ShowInformation(const std::string& text);
dsk::TQuorMsgResult AskOkCancel(const std::string& text);

// High byte, ".", low byte in two digits: 0x040A gives "4.10".
std::string DriverVersionText(std::uint16_t version);
// The size in kB rounded to the nearest (a half to the even neighbour); -1 when missing.
long long FileSizeKB(const std::string& file);
// Copies the whole file unless both names are the same file name; errors raise.
void CopyFileStream(const std::string& source, const std::string& target);
// The file name of a path as the tool shows it: the file system names files in UTF-8, the
// tool's texts are code page 1252 (a character outside it shows as "?").
std::string FileNameText(const std::string& path);
// True when the file is there and can be read.
bool FileReadable(const std::string& file);
// Deletes the folder with everything in it by full path (the current folder never
// changes). Hidden files (names beginning with ".") are kept, so their folder stays; a
// read-only file (no write permission) stops the deletion. True when the folder went.
bool DeleteFolder(const std::string& folder);
// Replaces the first occurrence until none is left; a replacement that holds the searched
// text is an assertion failure.
void ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);
// HKEY_LOCAL_MACHINE "Software\Quorvani\Shared\Service" "CurrentVersion", and
// "CurrentLanguage" of the key of that version; "" when missing.
std::string ServiceVersion();
std::string ServiceLanguage();
// The folder of the running program, without a trailing "/", that the tool's own files
// (help, reports, updates) lie in; a program or test may set another ("" puts it back).
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);
// A backslash before every backslash and brace: text that reads back as typed.
std::string EscapeRtf(const std::string& text);
// Appends the RTF lines describing the user (values escaped) (customer number, name, address, contact).
void AddUserBlockRtf(std::vector<std::string>& lines, const TUser& user);
void AddRtfEnd(std::vector<std::string>& lines);
// The number's decimal text, filled in front up to `width`.
std::string PadNumber(long long number, int width, char fill);
using dsk::TryStrToInt;
// A folder of the tool's own, made once per run inside the system's temporary folder
// (0700) and removed at the end of the run; "" when it cannot be made. Ends in "/".
std::string TempFolder();
// " a b c": every text of a list of zero-terminated texts that ends in an empty text, each
// after a blank; never reads past the buffer.
void JoinMultiString(std::span<const std::uint8_t> buffer, std::string& result);
// The binary value (at most 1024 bytes) of HKEY_LOCAL_MACHINE "<key path>\<subkey>" up to
// its first zero byte; `result` is left as it was when the key does not open.
void ReadRegistryBinaryText(const std::string& keyPath, const std::string& valueName, const std::string& subkey,
                            std::string& result);

} // namespace svc
