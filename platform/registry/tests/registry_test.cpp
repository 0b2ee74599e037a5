/*
 * Tests the registry store through Registry and through the text files behind it, one per root.
 * The tests write through one Registry, call reload() to drop what is loaded and read with a
 * second one, so the answers come from the file and not from memory. Others place a file by hand,
 * in export form or damaged, and check what the calls make of it. One test writes from a child
 * process and compares the resulting file byte by byte.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plat/path.hpp"
#include "plat/registry.hpp"
#include "testsupport/testsupport.hpp"

using namespace plat::reg;
using testsupport::raised_text;

namespace {

// A drive root of its own for each test, with nothing loaded.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = plat::drive_root();
        plat::set_drive_root(dir.path().string());
        // Comes after the change of root, so that nothing loaded under the former root is taken
        // for this test's data.
        reload();
    }
    void TearDown() override
    {
        // Drops this test's keys before the former root is back, so they cannot be carried over to
        // it.
        reload();
        plat::set_drive_root(m_old);
    }
    std::filesystem::path file(std::string_view root) const
    {
        // The file is named after the root's full name: "HKEY_CURRENT_USER" gives
        // Registry/HKEY_CURRENT_USER.reg below the scratch folder.
        return dir.path() / "Registry" / (std::string(root) + ".reg");
    }
    testsupport::ScratchDir dir;

private:
    std::string m_old;
};

TEST_F(RegistryTest, ValuesReadAsTheirTypeAllowsAndRaiseOtherwise)
{
    Registry r(Root::LocalMachine);
    ASSERT_TRUE(r.OpenKey("Software\\Test", true));
    r.WriteString("Text", "hello");
    r.WriteExpandString("Expand", "%WINDIR%\\x");
    r.WriteInteger("Number", -5);
    r.WriteBool("Flag", true);
    r.WriteFloat("Real", 2.5);
    const std::uint8_t bin[] = {1, 2, 3};
    r.WriteBinaryData("Bin", bin, 3);
    // Type 7 is the multi-string, as GetDataType confirms below. The bytes hold "a" and "bc", each
    // ended by a zero, and a final zero that ends the list.
    r.WriteRaw("Multi", 7, {'a', 0, 'b', 'c', 0, 0});

    struct Case {
        const char* what;
        std::function<void()> call;
        bool raises;
    };
    // The calls below capture this buffer and r by reference, so both must outlive the table.
    std::uint8_t buf[16] = {};
    // A missing string reads as empty, but a missing integer, float or binary raises, so callers
    // must check for those first. Reading as another type raises as well, and so does a buffer
    // that is too small: 3 bytes do not fit in 2, and nothing is cut off silently. Some names are
    // spelled in another case on purpose.
    const Case cases[] = {
        {"missing string", [&] { EXPECT_EQ(r.ReadString("Nothing"), ""); }, false},
        {"string", [&] { EXPECT_EQ(r.ReadString("text"), "hello"); }, false},
        {"expand string", [&] { EXPECT_EQ(r.ReadString("Expand"), "%WINDIR%\\x"); }, false},
        {"string of a number", [&] { r.ReadString("Number"); }, true},
        {"integer", [&] { EXPECT_EQ(r.ReadInteger("NUMBER"), -5); }, false},
        {"bool", [&] { EXPECT_TRUE(r.ReadBool("Flag")); }, false},
        {"missing integer", [&] { r.ReadInteger("Nothing"); }, true},
        {"integer of a string", [&] { r.ReadInteger("Text"); }, true},
        {"integer of binary", [&] { r.ReadInteger("Bin"); }, true},
        {"float", [&] { EXPECT_EQ(r.ReadFloat("Real"), 2.5); }, false},
        {"missing float", [&] { r.ReadFloat("Nothing"); }, true},
        {"float of 3 bytes", [&] { r.ReadFloat("Bin"); }, true},
        {"float of a number", [&] { r.ReadFloat("Number"); }, true},
        {"binary", [&] { EXPECT_EQ(r.ReadBinaryData("Bin", buf, 16), 3); }, false},
        {"binary too small a buffer", [&] { r.ReadBinaryData("Bin", buf, 2); }, true},
        {"missing binary", [&] { r.ReadBinaryData("Nothing", buf, 16); }, true},
        {"binary of a string", [&] { r.ReadBinaryData("Text", buf, 16); }, true},
        {"multi-string raw",
         [&] {
             EXPECT_EQ(r.ReadBinary("multi"), (std::vector<std::uint8_t>{'a', 0, 'b', 'c', 0, 0}));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.raises)
            EXPECT_THROW(c.call(), RegistryError);
        else
            EXPECT_NO_THROW(c.call());
    }
    EXPECT_EQ(r.GetDataType("Multi"), ValueType::MultiString);
    // Five letters and the ending zero. Asking for the size or type of a missing value does not
    // raise; it gives -1 and None.
    EXPECT_EQ(r.GetDataSize("Text"), 6);
    EXPECT_EQ(r.GetDataSize("Nothing"), -1);
    EXPECT_EQ(r.GetDataType("Nothing"), ValueType::None);

    // All of it again from the file.
    reload();
    Registry again(Root::LocalMachine);
    // The key was created as "Software\\Test" and is found here in another case, with a leading
    // backslash.
    ASSERT_TRUE(again.OpenKey("\\SOFTWARE\\test", false));
    EXPECT_EQ(again.ReadFloat("Real"), 2.5);
    EXPECT_EQ(again.ReadInteger("Number"), -5);
    EXPECT_EQ(again.ReadString("Expand"), "%WINDIR%\\x");
    EXPECT_EQ(again.GetDataType("Expand"), ValueType::ExpandString);
    EXPECT_EQ(again.ReadBinary("Multi"), (std::vector<std::uint8_t>{'a', 0, 'b', 'c', 0, 0}));
}

TEST_F(RegistryTest, NamesMatchWithoutCaseKeepTheirCaseAndListInAStableOrder)
{
    Registry r(Root::CurrentUser);
    // Created out of order, so the sorted list below cannot come from the order of creation.
    for (const char* k : {"zeta", "Alpha", "beta", "Gamma"})
        ASSERT_TRUE(r.CreateKey(std::string("Software\\") + k));
    ASSERT_TRUE(r.OpenKey("software", false));
    // Sorted without regard to case. By plain character codes "Gamma" would come before "beta", as
    // capitals have the lower codes.
    EXPECT_EQ(r.GetKeyNames(), (std::vector<std::string>{"Alpha", "beta", "Gamma", "zeta"}));
    EXPECT_TRUE(r.KeyExists("ALPHA"));
    ASSERT_TRUE(r.OpenKey("GAMMA", true)); // relative to Software
    // The path shows the spelling used to open the key, not the one it is stored under.
    EXPECT_EQ(r.CurrentPath(), "software\\GAMMA");
    r.WriteString("MixedCase", "1");
    r.WriteString("mixedcase", "2"); // the same value; its name keeps the first spelling
    r.WriteString("b", "x");
    // The empty name is the key's default value; it sorts before the others.
    r.WriteString("", "default");
    EXPECT_EQ(r.GetValueNames(), (std::vector<std::string>{"", "b", "MixedCase"}));
    EXPECT_EQ(r.ReadString("MIXEDCASE"), "2");
    reload();
    Registry again(Root::CurrentUser);
    ASSERT_TRUE(again.OpenKey("Software\\Gamma", false));
    EXPECT_EQ(again.GetValueNames(), (std::vector<std::string>{"", "b", "MixedCase"}));
    EXPECT_EQ(again.ReadString(""), "default");
    // The leading backslash is needed here: Software\\Gamma is open, and "Software" alone would be
    // looked up below it.
    ASSERT_TRUE(again.OpenKey("\\Software", false));
    EXPECT_EQ(again.GetKeyNames(), (std::vector<std::string>{"Alpha", "beta", "Gamma", "zeta"}));
}

TEST_F(RegistryTest, DeletingValuesAndKeysIsKept)
{
    Registry r(Root::LocalMachine);
    ASSERT_TRUE(r.OpenKey("A\\B\\C", true));
    r.WriteString("V", "x");
    r.WriteString("W", "y");
    EXPECT_TRUE(r.DeleteValue("v"));
    // The value is gone by now, so the second delete reports false and does not raise.
    EXPECT_FALSE(r.DeleteValue("v"));
    EXPECT_FALSE(r.OpenKey("A\\Missing", false));
    // With a key open, "a\\b" would be looked up below that key. Closing it makes the path start
    // at the root.
    r.CloseKey();
    EXPECT_TRUE(r.DeleteKey("a\\b")); // with everything below it
    EXPECT_FALSE(r.DeleteKey("A\\B"));
    reload();
    Registry again(Root::LocalMachine);
    // Deleting B takes C with it but leaves the parent, even though A is now empty.
    EXPECT_TRUE(again.KeyExists("A"));
    EXPECT_FALSE(again.KeyExists("A\\B"));
    EXPECT_FALSE(again.KeyExists("A\\B\\C"));
    ASSERT_TRUE(again.OpenKey("A", false));
    EXPECT_FALSE(again.HasSubKeys());
}

TEST_F(RegistryTest, AWriteIsReadByANewProcessAndTheFilesArePrivate)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child starts with a copy of the parent's memory; this drops any loaded keys in it.
        reload();
        Registry r(Root::LocalMachine);
        bool ok = r.OpenKey("Software\\Quorvani\\Shared\\Registration", true);
        if (ok) {
            r.WriteString("LastName", "de Vries");
            r.WriteInteger("Count", 3);
        }
        // _exit runs no destructors, so r is never closed. The parent can only find the values if
        // each write had reached the file by the time it returned. It also keeps the child from
        // going on with the remaining tests; success travels back in the exit code, as a failed
        // assertion in the child would not reach the parent.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting first makes sure that the child has finished writing before the file is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Registry r(Root::LocalMachine);
    ASSERT_TRUE(r.OpenKey("Software\\Quorvani\\Shared\\Registration", false));
    EXPECT_EQ(r.ReadString("LastName"), "de Vries");
    EXPECT_EQ(r.ReadInteger("Count"), 3);

    struct stat st {};
    ASSERT_EQ(stat(file("HKEY_LOCAL_MACHINE").c_str(), &st), 0);
    // The mask drops the bits for the kind of file and leaves the permissions: owner only, for the
    // file and for its folder.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((dir.path() / "Registry").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The exact text fixes the form: every key on the way gets a line of its own even without
    // values, lines end in CR LF, and numbers have eight hex digits. "Count" comes first although
    // "LastName" was written first, so values are sorted.
    EXPECT_EQ(testsupport::read_text(file("HKEY_LOCAL_MACHINE")),
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Quorvani]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Quorvani\\Shared]\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Quorvani\\Shared\\Registration]\r\n\"Count\"=dword:00000003\r\n"
              "\"LastName\"=\"de Vries\"\r\n\r\n");
}

TEST_F(RegistryTest, TheExportFormIsRead)
{
    // Differs from what the store writes itself: another header, bare LF line ends, a comment,
    // spaces around "=", hex data continued on a second line and a string given as hex bytes.
    testsupport::write_text(file("HKEY_CLASSES_ROOT"),
                            "Windows Registry Editor Version 5.00\n\n; a comment\n[HKEY_CLASSES_ROOT\\.htm]\n"
                            "@=\"htmlfile\"\n\"Quote\"=\"say \\\"hi\\\" C:\\\\x\"\n\"N\" = dword:FFFFFFFF\n"
                            "\"B\"=hex:00,\\\n    0a,ff\n\"S\"=hex(1):61,62,00\n");
    Registry r(Root::ClassesRoot);
    ASSERT_TRUE(r.OpenKey(".HTM", false));
    EXPECT_EQ(r.ReadString(""), "htmlfile");
    EXPECT_EQ(r.ReadString("quote"), "say \"hi\" C:\\x");
    // All 32 bits set is read as a signed number, thus -1.
    EXPECT_EQ(r.ReadInteger("N"), -1);
    EXPECT_EQ(r.ReadBinary("B"), (std::vector<std::uint8_t>{0, 10, 255}));
    // The bytes are "a", "b" and the ending zero, which is not part of the text returned.
    EXPECT_EQ(r.ReadString("S"), "ab");
}

TEST_F(RegistryTest, ADamagedFileNamesItsLineIsNeverRewrittenAndStopsEveryCall)
{
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"Name\"=\"open\r\n", 4}, // unterminated string
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"B\"=hex:01,0g\n", 3},           // bad hex digit
        {"REGEDIT4\n\n\n[HKEY_CURRENT_USER\\A\n", 4},                         // key line without "]"
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n", 2},                           // another root's key
        {"\"V\"=\"before any key\"\n", 1},
        {"[HKEY_CURRENT_USER\\A]\n\"D\"=dword:123456789\n", 2},
        {"[HKEY_CURRENT_USER\\A]\n\"B\"=hex:01,\\\n", 2},
        {"[HKEY_CURRENT_USER\\A\\\\B]\n", 1},
        {"[HKEY_CURRENT_USER\\A]\n\"X\"=- \n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Drops what the case before left loaded, so that the text written next is what gets read.
        reload();
        testsupport::write_text(file("HKEY_CURRENT_USER"), c.text);
        const std::string expected = file("HKEY_CURRENT_USER").string() + ", line " + std::to_string(c.line) + ":";
        Registry r(Root::CurrentUser);
        // Only the start of the message is compared, the file and line up to the colon; the
        // wording after it is free.
        EXPECT_EQ(raised_text<RegistryError>([&] { r.OpenKey("A", false); }).substr(0, expected.size()), expected);
        // Creating a key must fail as well: starting from an empty tree here would end in the
        // damaged file being overwritten.
        EXPECT_THROW(r.OpenKey("New", true), RegistryError);
        EXPECT_THROW(r.WriteString("x", "y"), RegistryError);
        EXPECT_THROW(r.ReadString("x"), RegistryError);
        EXPECT_THROW(r.DeleteKey("A"), RegistryError);
        // Checked after the attempts to create, write and delete, so the file has to survive them
        // byte for byte.
        EXPECT_EQ(testsupport::read_text(file("HKEY_CURRENT_USER")), c.text);
        // Other roots still work.
        Registry other(Root::Users);
        // Each root has its own file, so damage in one does not reach another.
        EXPECT_TRUE(other.CreateKey("Fine"));
    }
}

TEST_F(RegistryTest, DynamicDataHasNoKeys)
{
    Registry r(Root::DynData);
    // Opening fails even when asked to create the key.
    EXPECT_FALSE(r.OpenKey("Config Manager", true));
    EXPECT_FALSE(r.CreateKey("X"));
    EXPECT_TRUE(r.GetKeyNames().empty());
    // The refused calls leave no trace on disk either, not even the folder for the files.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Registry"));
}

} // namespace
