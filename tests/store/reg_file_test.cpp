/*
 * Checks the reading and writing of registry export text. ParseRegFile fills a tree of KeyNode
 * objects and returns warnings with their line numbers, and FormatRegFile turns such a tree back
 * into text, so many tests parse a literal and compare what is written from it. Others open a
 * ConfigStore on a file and go through the same steps by way of its read and write calls. Plain
 * value lines may wait unread in a key until its values are asked for, so the order of lookups and
 * writing matters in the tests that compare read and unread trees.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/config_store.h"
#include "store/reg_file.h"
#include "store_fixture.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

using test::kApp;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;

// Puts the named fixture into the test's folder and opens the store there, so that writes change
// the copy and not the fixture. The file is called Tollwick.reg in every case: tests find the
// rewritten text under that name, and a second call with the same folder replaces the first copy.
// The folder must outlive the store.
std::unique_ptr<ConfigStore> OpenCopy(const test::TempDir& dir, const std::string& fixture) {
    const std::string path = dir.file("Tollwick.reg");
    // The fatal ASSERT_TRUE can only be used in functions returning void, so a failed copy is
    // recorded here and the test goes on.
    EXPECT_TRUE(WriteFileAtomically(path, test::FileText(test::FixturePath(fixture))));
    return ConfigStore::openFile(path);
}

TEST(RegFile, LoadsARegedit4ExportInTheAnsiCodePage) {
    test::TempDir dir;
    // Warnings from opening a file go to stderr, so an empty capture means that no line was
    // skipped.
    testing::internal::CaptureStderr();
    auto store = OpenCopy(dir, "exported_regedit4.reg");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(store->readInt("", "NumPhoneLines", 0), 2);
    // Texts come out of the store in UTF-8, where the pound sign is the two bytes C2 A3. In
    // Windows code page 1252 it is the single byte A3.
    EXPECT_EQ(store->readString("", "Other Call 1", ""), "Internet \xC2\xA3 Saver");
    EXPECT_EQ(store->readString("PhoneLine2", "", ""), "Path \\ with \"quotes\"");
    EXPECT_EQ(store->readString("PhoneLine2\\Costings\\Local Call", "Peak Rate", ""), "0.040000");
    // 1000 is 3e8 in hex, so with the low byte first its four bytes are e8,03,00,00: 232 + 3 *
    // 256.
    EXPECT_EQ(store->readInt("Settings", "MaxLog", 0), 1000); // hex(4) little-endian
    // A binary value is kept but reads as missing.
    EXPECT_EQ(store->readString("PhoneLine2\\Costings\\Local Call", "Blob", "none"), "none");
    // Only the application key is loaded: the ancestor and the other hive are not.
    EXPECT_FALSE(store->keyExists("Software\\Brackwater\\Other"));
    EXPECT_EQ(store->readInt("Settings", "ShowMsg", 0), 1);

    // Changing one value makes the store write its file again. The checks after it show what
    // survives of the values nobody changed: the binary data is kept, the text from outside the
    // application key is not.
    store->writeInt("Settings", "ShowMsg", 0);
    const std::string text = test::FileText(dir.file("Tollwick.reg"));
    EXPECT_THAT(text, HasSubstr("\"Blob\"=hex:01,02,03"));
    EXPECT_THAT(text, HasSubstr("\"Other Call 1\"=\"Internet \xC2\xA3 Saver\""));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("not ours")));
}

TEST(RegFile, LoadsAVersion5ExportInUtf16) {
    test::TempDir dir;
    testing::internal::CaptureStderr();
    auto store = OpenCopy(dir, "exported_v5_utf16.reg");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(store->readString("", "CurrentPhoneLine", ""), "PhoneLine1");
    // The literal is split because a hex escape takes in every hex digit that follows it, and the
    // c of "com" is one: joined, it would be read as \xA9c.
    EXPECT_EQ(store->readString("", "Other Call 1", ""), "T\xC3\xA9l\xC3\xA9"
                                                         "com \xE2\x98\x8E");
    EXPECT_EQ(store->readString("PhoneLine1", "", ""), "BT");
    EXPECT_EQ(store->readInt("Settings", "AutoPurge", 1), 0);
    EXPECT_EQ(store->readString("Settings", "ColumnWidths", ""), "100"); // hex(1) in UTF-16
    // A continued hex(2) line, and a 64-bit value kept but unreadable.
    EXPECT_EQ(store->readString("Phone Entries", "LogFolder", ""), "%USERPROFILE%\\Tollwick");
    // The value exists with a type that readInt does not return, so the caller's -1 comes back.
    // The list of string values below leaves it out as well, while the expandable LogFolder is in
    // it, with its variable not expanded.
    EXPECT_EQ(store->readInt("Phone Entries", "BigCounter", -1), -1);
    EXPECT_THAT(store->enumerateValues(kApp + "Phone Entries"),
                ElementsAre(Pair("Dial Home", "Local Call"), Pair("Work ISP", "Other Call 1"),
                            Pair("LogFolder", "%USERPROFILE%\\Tollwick")));

    // Written back as REGEDIT4 in UTF-8, the same settings reload.
    store->writeInt("Settings", "AutoPurge", 1);
    auto again = ConfigStore::openFile(dir.file("Tollwick.reg"));
    EXPECT_EQ(again->readInt("Settings", "AutoPurge", 0), 1);
    EXPECT_EQ(again->readString("", "Other Call 1", ""), "T\xC3\xA9l\xC3\xA9"
                                                         "com \xE2\x98\x8E");
    EXPECT_EQ(again->readString("Phone Entries", "LogFolder", ""), "%USERPROFILE%\\Tollwick");
    // The rewritten file has the REGEDIT4 header, so the hex(2) data of LogFolder now takes one
    // byte per character and a single 00 at the end, 23 bytes in all. The name and type fill 19
    // columns and the first 19 bytes another 57, so the line passes column 75 there, at 76, and is
    // broken with a backslash.
    const std::string text = test::FileText(dir.file("Tollwick.reg"));
    EXPECT_THAT(text, HasSubstr("\"BigCounter\"=hex(b):01,00"));
    // Hex data is broken into lines after 75 columns.
    EXPECT_THAT(text, HasSubstr("\"LogFolder\"=hex(2):25,55,53,45,52,50,52,4f,46,49,4c,45,25,5c,54,"
                                "6f,6c,6c,77,\\\n  69,63,6b,00\n"));
}

TEST(RegFile, LoadsAVersion5ExportInUtf8WithAByteOrderMark) {
    // The nameless root stands for the hive HKEY_CURRENT_USER: Software is its direct subkey, and
    // the hive's own name is not a node in the tree.
    KeyNode root("");
    const auto warnings =
        ParseRegFile("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\PhoneLine1]\r\n"
                     "@=\"T\xC3\xA9l\xC3\xA9"
                     "com\"\r\n",
                     root);
    EXPECT_TRUE(warnings.empty());
    // The byte order mark must not hide the header or end up in the text. The accented letters
    // pass through unchanged, and the CR LF line ends of the input come out as plain LF.
    EXPECT_THAT(FormatRegFile(root), HasSubstr("@=\"T\xC3\xA9l\xC3\xA9"
                                               "com\"\n"));
}

TEST(RegFile, HexStringsFollowTheHeaderNotTheFileEncoding) {
    // A version 5 export turned into UTF-8 still holds its hex strings in UTF-16.
    struct Case {
        const char* file;
        const char* text;
    };
    // The first two files have a version 5 header, so their hex strings hold two bytes per
    // character, low byte first, with 00,00 at the end, although the file around them is in bytes.
    // The third has the REGEDIT4 header and one byte per character. The accented letter is e9,00
    // in one form and e9 in the other, and both must give C3 A9.
    const Case cases[] = {
        {"Windows Registry Editor Version 5.00\r\n"
         "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick]\r\n"
         "\"V\"=hex(2):25,00,41,00,25,00,e9,00,00,00\r\n",
         "%A%\xC3\xA9"},
        {"\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
         "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick]\n"
         "\"V\"=hex(1):31,00,30,00,00,00\n",
         "10"},
        {"REGEDIT4\n"
         "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick]\n"
         "\"V\"=hex(2):25,41,25,e9,00\n",
         "%A%\xC3\xA9"},
    };
    for (const Case& c : cases) {
        KeyNode root("");
        EXPECT_TRUE(ParseRegFile(c.file, root).empty()) << c.file;
        const KeyNode* app =
            root.findSubkey("Software")->findSubkey("Brackwater")->findSubkey("Tollwick");
        ASSERT_NE(app, nullptr);
        ASSERT_NE(app->findValue("V"), nullptr) << c.file;
        EXPECT_EQ(app->findValue("V")->text, c.text) << c.file;
    }
}

TEST(RegFile, ALineInTheAnsiCodePageLeavesUtf8LinesAlone) {
    KeyNode root("");
    // The encoding is decided for each line. A lone E9 is not valid UTF-8, so the second value is
    // decoded from the ANSI code page, where E9 is an accented e and 80 the euro sign, E2 82 AC in
    // UTF-8. Decoding the whole file that way would turn the C3 A9 of the first value into two
    // characters.
    ParseRegFile("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick]\n"
                 "\"Utf8\"=\"caf\xC3\xA9\"\n"
                 "\"Ansi\"=\"caf\xE9 \x80\"\n",
                 root);
    const std::string text = FormatRegFile(root);
    EXPECT_THAT(text, HasSubstr("\"Utf8\"=\"caf\xC3\xA9\"\n"));
    EXPECT_THAT(text, HasSubstr("\"Ansi\"=\"caf\xC3\xA9 \xE2\x82\xAC\"\n"));
}

TEST(RegFile, SkipsEachDamagedLineAndLoadsTheRest) {
    struct Case {
        const char* line;
        bool warns;
    };
    // Some of these sit just past a limit: 123456789 has nine digits where a dword holds eight,
    // and 123 is too much for one byte. The last two must stay silent: a comment, and hex data
    // with no bytes, which is a valid empty value.
    const Case cases[] = {
        {"\"Unclosed=\"x\"", true},
        {"\"Name\" \"no equals\"", true},
        {"\"Text\"=\"unterminated", true},
        {"\"Text\"=\"closed\" trailing", true},
        {"\"Num\"=dword:123456789", true},
        {"\"Num\"=dword:", true},
        {"\"Hex\"=hex:1,zz", true},
        {"\"Hex\"=hex:123", true},
        {"\"Hex\"=hex(4:00", true},
        {"\"Hex\"=hex(q):00", true},
        {"\"Hex\"=hex:01,02,\\", true}, // continuation line missing
        {"\"Data\"=unknown:5", true},
        {"random words", true},
        {"[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Broken", true},
        {"; a comment", false},
        {"\"Hex\"=hex:", false},
    };
    for (const Case& c : cases) {
        // The line under test is the fifth of the file, after the header, a blank line, the key
        // and Before. A good value stands on each side of it to show that the damage does not
        // spread.
        const std::string file =
            std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick]\n"
                        "\"Before\"=dword:00000001\n") +
            c.line + "\n\"After\"=\"ok\"\n";
        KeyNode root("");
        const auto warnings = ParseRegFile(file, root);
        if (c.warns) {
            ASSERT_EQ(warnings.size(), 1u) << c.line;
            EXPECT_EQ(warnings[0].line, 5) << c.line;
        } else {
            EXPECT_TRUE(warnings.empty()) << c.line;
        }
        const std::string out = FormatRegFile(root);
        EXPECT_THAT(out, HasSubstr("\"Before\"=dword:00000001")) << c.line;
        // A broken key line leaves the values after it without a key.
        if (std::string(c.line).front() != '[') {
            // This also holds for the hex line ending in a backslash: with its continuation
            // missing, the After line is not swallowed as more data but read as a value of its
            // own.
            EXPECT_THAT(out, HasSubstr("\"After\"=\"ok\"")) << c.line;
        }
    }
}

TEST(RegFile, HandWrittenFilesAreReadLeniently) {
    const std::string file =
        "\"Orphan\"=\"before any key\"\n"                      // line 1: no header, no key
        "[hkcu\\software\\BRACKWATER\\tollwick\\Settings\\]\n" // short hive, any case
        "  \"ShowMsg\" = dword:1  \n"
        "\"Gone\"=\"x\"\n"
        "\"Gone\"=-\n"
        "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Doomed]\n"
        "\"X\"=dword:00000001\n"
        "[-HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\Doomed]\n"
        "\"Ignored\"=\"after a deletion\"\n"
        "[HKEY_CURRENT_USER\\Software\\Brackwater\\TollwickOther]\n"
        "\"Ignored\"=\"other key\"\n";
    KeyNode root("");
    const auto warnings = ParseRegFile(file, root);
    // Both warnings belong to the first line, which is neither a header nor inside a key. The
    // deletions, the values after a deleted key and the key outside the application branch are
    // passed over without a warning.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].line, 1); // missing header
    EXPECT_EQ(warnings[1].line, 1); // value before any key
    // Key names keep the spelling in which they were first given, while the short hive name is
    // written out, the trailing backslash dropped and the dword padded to eight digits. Doomed
    // leaves no trace, and TollwickOther is not taken in just because its name begins with
    // Tollwick.
    EXPECT_EQ(FormatRegFile(root), "REGEDIT4\n\n"
                                   "[HKEY_CURRENT_USER\\software\\BRACKWATER\\tollwick\\Settings]\n"
                                   "\"ShowMsg\"=dword:00000001\n\n");
}

TEST(RegFile, LongHexDataIsWrappedAndReadsBack) {
    KeyNode root("");
    std::string bytes;
    // The bytes 0 to 99 include the zero byte, both line end characters, the quote (34) and the
    // backslash (92), which would all cause trouble if they were written as they are.
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i);
    KeyNode* key = &root;
    for (const char* part : {"Software", "Brackwater", "Tollwick"}) {
        bool created = false;
        // subkey() returns the child of that name, making it if needed, and tells through the flag
        // whether it did. The flag is not used here.
        key = &key->subkey(part, created);
    }
    StoredValue v;
    v.name = "Blob";
    v.type = kTypeBinary;
    v.raw = bytes;
    key->setValue(v);
    // The same object is used again, so raw still holds the bytes of Blob when Text is stored. The
    // type decides which member counts, and for a string that is text.
    v.name = "Text";
    v.type = kTypeString;
    // The file is read line by line, yet the CR LF inside this value must come back as part of the
    // text and not end its line.
    v.text = "two\r\nlines";
    key->setValue(v);
    const std::string text = FormatRegFile(root);
    // Measures every line of the output. The end position is set in the loop condition, and the
    // next line starts one past the line feed.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 80u);

    KeyNode back("");
    EXPECT_TRUE(ParseRegFile(text, back).empty());
    const KeyNode* app =
        back.findSubkey("Software")->findSubkey("Brackwater")->findSubkey("Tollwick");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->findValue("Blob")->raw, bytes);
    EXPECT_EQ(app->findValue("Text")->text, "two\r\nlines");
    // Writing the tree that was read back gives the same text, so repeated saves do not change the
    // file.
    EXPECT_EQ(FormatRegFile(back), text);
}

TEST(RegFile, RefusesKeysNestedTooDeeply) {
    std::string path = "HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick";
    // This makes a path of 603 keys below the hive. The test of the deep key near the end of the
    // file uses 503, which must still load.
    for (int i = 0; i < 600; ++i) path += "\\k";
    KeyNode root("");
    const auto warnings = ParseRegFile("REGEDIT4\n[" + path + "]\n\"V\"=dword:1\n", root);
    // The key line is the only one reported: the value under a refused key is dropped without a
    // warning of its own.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].line, 2);
    // Nothing of the path stays behind, not even its first levels. A key left without values and
    // subkeys would show here as a line of its own.
    EXPECT_EQ(FormatRegFile(root), "REGEDIT4\n\n");
}

TEST(RegFile, WritesAKeyLineOnlyWhereItCarriesSomething) {
    const std::string app = "HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick";
    // The lines each key needs: its values, or its mere existence when
    // nothing below it names it. Parents are implied by their subkeys' lines.
    const std::string file = "REGEDIT4\n\n"
                             "[" +
                             app +
                             "\\PhoneLine1\\Costings\\Local Call]\n"
                             "\"Peak Rate\"=\"0.040000\"\n\n"
                             "[" +
                             app +
                             "\\PhoneLine1\\Costings\\Local Call\\Empty]\n\n"
                             "[" +
                             app +
                             "\\Settings]\n"
                             "\"ShowMsg\"=dword:00000001\n\n"
                             "[" +
                             app +
                             "\\Settings\\Grid]\n"
                             "\"Lines\"=dword:00000000\n\n"
                             "[" +
                             app + "\\Empty]\n\n";
    // PhoneLine1 and Costings have no values, and the line of Local Call already names them, so
    // they get no line. The two keys called Empty would be lost without one. Settings and Local
    // Call have lines because of their values, although subkeys follow them.
    KeyNode root("");
    EXPECT_TRUE(ParseRegFile(file, root).empty());
    EXPECT_EQ(FormatRegFile(root), file);

    // The same tree written with a line for every key, as older files are, reads the same.
    KeyNode old("");
    // The first ten characters of the file are the header and its blank line (8 + 2), which the
    // text put in front already has, so they are cut off.
    EXPECT_TRUE(ParseRegFile("REGEDIT4\n\n[" + app + "]\n\n[" + app + "\\PhoneLine1]\n\n[" + app +
                                 "\\PhoneLine1\\Costings]\n\n" + file.substr(10),
                             old)
                    .empty());
    // The extra lines name keys that exist anyway, so they leave no mark in the tree, and writing
    // it gives the shorter form.
    EXPECT_EQ(FormatRegFile(old), file);
}

// Plain value lines are read when their key is first used; lines that need
// more (escapes, deletions, hex data, odd spacing) are read at once. Within a
// key every line still counts in file order.
TEST(RegFile, ValuesReadLaterKeepTheirOrderWithTheLinesReadAtOnce) {
    const std::string app = "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick";
    // The file opens K twice, with L in between, and mixes CR LF with LF. K first collects A, B, C
    // and D, then A is replaced; the second visit deletes B, replaces C and adds the default value
    // and E. L gets values on both visits and is then deleted as a whole.
    const std::string file = "REGEDIT4\r\n\r\n" + app +
                             "\\K]\r\n"
                             "\"A\"=\"1\"\r\n"
                             "\"B\"=dword:2\r\n"
                             "; a comment between plain lines\r\n"
                             "  \"C\"=\"3\"  \r\n"
                             "\"A\"=\"x\\\\y\"\r\n" // an escape: read at once, after A=1
                             "\"D\"=\"4\"\r\n"
                             "\n" +
                             app + "\\L]\n\"Z\"=\"z\"\n\n" + app +
                             "\\K]\n"
                             "\"B\"=-\n"           // removes the B read later
                             "\"C\" = \"three\"\n" // spaced: read at once over C=3
                             "@=dword:0000000A\n"
                             "\"E\"=hex:01,02\n" +
                             app +
                             "\\L]\n\"Y\"=\"y\"\n"
                             "[-HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick\\L]\n" +
                             app + "\\M]\n\"Q\"=\"\xE9\"\n"; // not UTF-8: decoded
    KeyNode root("");
    EXPECT_TRUE(ParseRegFile(file, root).empty());
    // A replaced value keeps the place of its first line, so A and C come before D although their
    // last lines come after other values. L is gone with the lines that were waiting in it, and M
    // is read in the ANSI code page.
    EXPECT_EQ(FormatRegFile(root), "REGEDIT4\n\n" + app +
                                       "\\K]\n\"A\"=\"x\\\\y\"\n\"C\"=\"three\"\n\"D\"=\"4\"\n"
                                       "@=dword:0000000a\n\"E\"=hex:01,02\n\n" +
                                       app + "\\M]\n\"Q\"=\"\xC3\xA9\"\n\n");

    // Looked up before anything else reads the key.
    KeyNode again("");
    // A fresh tree is used so that the lookup of D below is the first to need the lines waiting in
    // K.
    ParseRegFile(file, again);
    const KeyNode* k = again.findSubkey("Software")
                           ->findSubkey("Brackwater")
                           ->findSubkey("Tollwick")
                           ->findSubkey("k");
    ASSERT_NE(k, nullptr);
    ASSERT_NE(k->findValue("d"), nullptr);
    EXPECT_EQ(k->findValue("d")->text, "4");
    // B had a plain line that may wait and a deletion that is read at once. The deletion must win
    // whichever of them is handled first. Names are found in any case, and the hex digits 0A give
    // 10.
    EXPECT_EQ(k->findValue("b"), nullptr);
    EXPECT_EQ(k->findValue("")->number, 10);
}

// Reads every value of every key, as a lookup of each would.
void ReadEveryValue(const KeyNode& key) {
    // The result is not used: asking for the values is what makes the key take in its waiting
    // lines.
    key.values();
    for (const auto& sub : key.subkeys()) ReadEveryValue(*sub);
}

TEST(RegFile, PlainLinesNeverReadAreWrittenAsTheyWouldBeOnceRead) {
    const std::string app = "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick";
    std::string many;
    // Makes the values V0 to V39, so that the "v7" added in one of the cases repeats a name
    // already given, in another case.
    for (int i = 0; i < 40; ++i) many += "\"V" + std::to_string(i) + "\"=\"x\"\n";
    // These are bodies where the lines as they stand may differ from what is written once they are
    // read: dword:2a becomes dword:0000002a, spaces and tabs go, and a name given twice is one
    // value.
    const struct Case {
        const char* what;
        std::string body; // the lines of key K
    } cases[] = {
        {"strings, dwords and the default value",
         "\"A\"=\"1\"\n  \"B\"=dword:0000002a\t\n\n@=\"d\"\n"},
        {"a dword of fewer or upper-case digits", "\"A\"=dword:2a\n\"B\"=dword:0000002A\n"},
        {"a name given twice, in another case", "\"A\"=\"1\"\n\"a\"=\"2\"\n"},
        {"the default value given twice", "@=\"1\"\n\"\"=\"2\"\n"},
        {"a carriage return inside a name", "\"A\rB\"=\"1\"\n\"C\"=\"2\"\n"},
        {"plain lines after a line read at once", "\"A\"=\"x\\\\y\"\n\"B\"=\"2\"\n\"A\"=\"3\"\n"},
        {"many values, one name twice", many + "\"v7\"=\"y\"\n"},
        {"many values", many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file =
            "REGEDIT4\n\n" + app + "\\K]\n" + c.body + "\n" + app + "\\K\\Sub]\n\"S\"=\"s\"\n";
        // Two trees are made from the same text, and only the second has its values read before
        // writing. The output must not depend on that, in either form of the file.
        KeyNode unread("");
        ASSERT_TRUE(ParseRegFile(file, unread).empty());
        KeyNode read("");
        ParseRegFile(file, read);
        ReadEveryValue(read);
        EXPECT_EQ(FormatRegFile(unread), FormatRegFile(read));
        EXPECT_EQ(FormatRegFile(unread, RegFileForm::Version5),
                  FormatRegFile(read, RegFileForm::Version5));
    }

    // Writing leaves the lines of a key nobody looked at unread.
    KeyNode root("");
    ParseRegFile("REGEDIT4\n\n" + app + "\\K]\n\"A\"=\"1\"\n", root);
    FormatRegFile(root);
    const KeyNode* k = FindKey(root, "Software\\Brackwater\\Tollwick\\K");
    ASSERT_NE(k, nullptr);
    // readValues() shows what has been read so far without reading more, unlike values(), so it
    // can tell here that writing left the line waiting.
    EXPECT_FALSE(k->unreadLines().empty());
    EXPECT_TRUE(k->readValues().empty());
}

TEST(RegFile, AKeyWhoseValuesCannotBeWrittenRewritesTheSame) {
    // A value name holding a carriage return is kept for the run but not written, so
    // it must not make its key's line appear in one writing and vanish in the next.
    const std::string app = "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick";
    struct Case {
        const char* name;
        std::string file;
    };
    // In the first case the application key and Settings each hold nothing but a value that cannot
    // be written. The application key is named by the line of Settings, so it needs none. Settings
    // has no subkey and would be lost, so it is written as an empty key.
    const Case cases[] = {
        {"hand-made",
         "REGEDIT4\n\n" + app + "]\n\"a\rb\"=\"x\"\n\n" + app + "\\Settings]\n\"a\rb\"=\"x\"\n"},
        {"a version 5 export with a damaged byte order",
         test::FileText(test::FixturePath("damaged_v5_byte_order.reg"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyNode first("");
        // Warnings of this first reading are not checked, since the second input is damaged. The
        // text written from it must then read without any.
        ParseRegFile(c.file, first);
        const std::string written = FormatRegFile(first);
        KeyNode second("");
        EXPECT_TRUE(ParseRegFile(written, second).empty());
        EXPECT_EQ(FormatRegFile(second), written);
        // The blank line straight after the key line shows that it was written without values.
        EXPECT_THAT(written, HasSubstr(app + "\\Settings]\n\n"));
        EXPECT_THAT(written, Not(HasSubstr(app + "]\n")));
    }
}

TEST(RegFile, RefusesNamesPastTheRegistryLimitsAsDamage) {
    const std::string app = "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick";
    // 128 of these characters make 256 UTF-16 units, one over the limit of 255, although there are
    // far fewer than 255 characters.
    const std::string smiles = [] {
        std::string s;
        for (int i = 0; i < 128; ++i) s += "\xF0\x9F\x98\x80"; // two UTF-16 units each
        return s;
    }();
    struct Case {
        std::string line;
        bool damaged;
    };
    // The limits are 255 for a key name and 16383 for a value name, tested on both sides. They are
    // not counted in bytes: 255 accented letters take 510 bytes and pass. A name that is too long
    // in the middle of a path counts as well.
    const Case cases[] = {
        {app + "\\" + std::string(255, 'k') + "]", false},
        {app + "\\" + std::string(256, 'k') + "]", true},
        {app + "\\" +
             [] {
                 std::string s;
                 for (int i = 0; i < 255; ++i) s += "\xC3\xA9"; // 255 characters in 510 bytes
                 return s;
             }() +
             "]",
         false},
        {app + "\\" + smiles + "]", true},
        {app + "\\A\\" + std::string(300, 'k') + "\\B]", true},
        {app + "]\n\"" + std::string(16383, 'v') + "\"=dword:1", false},
        {app + "]\n\"" + std::string(16384, 'v') + "\"=dword:1", true},
    };
    for (const Case& c : cases) {
        // Failure messages show only the start of the line and its size, because some of these
        // lines are over 16000 bytes long.
        SCOPED_TRACE(c.line.substr(0, 60) + "... (" + std::to_string(c.line.size()) + " bytes)");
        KeyNode root("");
        const auto warnings = ParseRegFile("REGEDIT4\n" + c.line + "\n\"After\"=dword:1\n", root);
        // Where a key line is refused, the After value that follows has no key, but this adds no
        // second warning.
        ASSERT_EQ(warnings.size(), c.damaged ? 1u : 0u);
        if (c.damaged) {
            EXPECT_THAT(warnings[0].message, HasSubstr("longer than"));
            EXPECT_THAT(FormatRegFile(root), ::testing::Not(HasSubstr(std::string(256, 'k'))));
        }
    }
}

TEST(RegFile, ADeepKeyIsRewrittenAtAboutItsOwnSize) {
    test::TempDir dir;
    const std::string path = dir.file("Tollwick.reg");
    std::string key = "HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick";
    // Each level adds a backslash and 255 characters, the longest name allowed, so the path grows
    // to about 128000 bytes. The letter changes from level to level.
    for (int level = 0; level < 500; ++level) key += "\\" + std::string(255, 'a' + level % 26);
    const std::string deep = "REGEDIT4\n\n[" + key + "]\n\"V\"=dword:00000001\n";
    ASSERT_TRUE(WriteFileAtomically(path, deep));

    auto store = ConfigStore::openFile(path);
    store->writeInt("Settings", "MaxLog", 300);
    const std::string text = test::FileText(path);
    EXPECT_THAT(text, HasSubstr("[" + key + "]\n\"V\"=dword:00000001\n"));
    // The 200 bytes leave room for the Settings key and its value. A line for each parent key as
    // well would bring the text to about 32 million bytes.
    EXPECT_LT(text.size(), deep.size() + 200);

    // With names past the limit the key is damage: skipped, told and kept in the copy.
    const std::string tooLong = "REGEDIT4\n\n[" + key + "\\" + std::string(2000, 'z') + "]\n";
    ASSERT_TRUE(WriteFileAtomically(path, tooLong));
    testing::internal::CaptureStderr();
    auto damaged = ConfigStore::openFile(path);
    damaged->writeInt("Settings", "MaxLog", 300);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr(path + ":3: line skipped: key name longer than 255 characters"));
    EXPECT_EQ(test::FileText(path + ".bak"), tooLong);
    // What is left is the header and the new setting. The valid levels above the name that was too
    // long are not kept either, as they alone would take some 128000 bytes.
    EXPECT_LT(test::FileText(path).size(), 200u);
}

} // namespace
} // namespace tollwick
