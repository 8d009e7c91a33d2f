/*
 * Covers the binary printer settings file from both sides: what is written, byte by byte, and
 * which content is refused. A file holds two blocks, each led by its size, and decoding gives
 * either complete settings or nothing. Damaged input is built by cutting or patching a good
 * encoding, so those cases depend on the exact layout and on the lengths of the sample's texts.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <vector>

#include "platform/atomic_file.h"
#include "reporting/printer_settings.h"
#include "support/os_traits.h"
#include "support/temp_dir.h"

namespace tollwick {
namespace {

PrinterSettings Chosen() {
    PrinterSettings s;
    // The length of this name, 12 bytes, is built into the offsets that the tests below use.
    s.printerName = "Office_Laser";
    s.paper = 3;
    s.orientation = PrinterSettings::Orientation::Landscape;
    s.copies = 2;
    s.colorMode = PrinterSettings::ColorMode::Grayscale;
    s.duplex = PrinterSettings::Duplex::LongSide;
    s.portName = "ipp://printer.local/ipp/print";
    return s;
}

// Lowest byte first, as the file stores its numbers: 1000 = 0x3E8 becomes E8 03 00 00.
std::string U32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

TEST(PrinterSettingsFile, RoundTripInTwoBlocksAtMode0600) {
    test::TempDir dir;
    // The Tollwick folder does not exist yet, so writing has to create it.
    const std::string path = dir.file("Tollwick/printer.prt");
    ASSERT_TRUE(WritePrinterSettingsFile(path, Chosen()));
    if (test::kPosixFileModes) {
        EXPECT_EQ(test::ModeOf(path), 0600u);
    }
    EXPECT_EQ(ReadPrinterSettingsFile(path), Chosen());

    // Layout: size M, M bytes, size N, N bytes, nothing else.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // Only the two lower bytes of each size are read, which is enough for blocks below 65'536
    // bytes. The second size stands right after the first block, at 4 + m.
    const uint32_t m = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1])
                                                                  << 8;
    const uint32_t n =
        static_cast<unsigned char>(bytes[4 + m]) | static_cast<unsigned char>(bytes[5 + m]) << 8;
    EXPECT_EQ(bytes.size(), 8 + m + n);
    // The printer's name stands at the start of the mode block.
    EXPECT_EQ(bytes.substr(8, 12), "Office_Laser");

    // The mode block alone reads too, with the default names.
    PrinterSettings alone = Chosen();
    alone.portName.clear();
    EXPECT_EQ(DecodePrinterSettings(bytes.substr(0, 4 + m)), alone);
}

TEST(PrinterSettingsFile, ShortDamagedOrForeignFilesGiveTheDefaultPrinter) {
    const std::string good = EncodePrinterSettings(Chosen());
    // Sizes have to be checked against the bytes that are really there. In the case with the long
    // name, the block has 8 bytes but claims a name of 1000, while only 4 bytes follow that
    // length.
    std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"size only", good.substr(0, 4)},
        {"mode block cut", good.substr(0, 20)},
        {"names block cut", good.substr(0, good.size() - 1)},
        {"bytes after the blocks", good + "x"},
        {"huge declared size", U32(0xFFFFFFF0) + good.substr(4)},
        {"name longer than its block", U32(8) + U32(1000) + U32(0)},
        {"a foreign block", U32(16) + std::string(16, '\xAB')},
    };
    std::string badCopies = good;
    // The offset is 32: the block's size, the name's length, 12 bytes of name and three values of
    // 4 bytes. Clearing one byte is enough, as 2 copies fit in the lowest.
    badCopies[4 + 4 + 12 + 4 + 4 + 4] = 0; // copies = 0
    cases.push_back({"no copies", badCopies});
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DecodePrinterSettings(bytes), std::nullopt);
    }

    test::TempDir dir;
    EXPECT_EQ(ReadPrinterSettingsFile(dir.file("none.prt")), std::nullopt);
    EXPECT_EQ(ReadPrinterSettingsFile(dir.path()), std::nullopt);
    const std::string big = dir.file("big.prt");
    // The good settings at the front do not help: the file is over the limit by their whole
    // length.
    ASSERT_TRUE(WriteFileAtomically(big, good + std::string(kMaxPrinterSettingsBytes, 0)));
    EXPECT_EQ(ReadPrinterSettingsFile(big), std::nullopt);
}

// A link or FIFO at the file's path is neither followed nor waited on.
TEST(PrinterSettingsFile, ALinkOrFifoThereIsLeftAlone) {
    TOLLWICK_SKIP_ON_WINDOWS("no FIFOs in folders, and links only with a privilege");
#ifndef _WIN32
    test::TempDir dir;
    const std::string path = dir.file("printer.prt");
    // The link's target holds valid settings, so an empty result can only come from refusing the
    // link. The write tries different settings, so a write through the link would change the
    // notes.
    ASSERT_TRUE(WriteFileAtomically(dir.file("notes"), EncodePrinterSettings(Chosen())));
    ASSERT_EQ(symlink(dir.file("notes").c_str(), path.c_str()), 0);
    EXPECT_EQ(ReadPrinterSettingsFile(path), std::nullopt);
    EXPECT_FALSE(WritePrinterSettingsFile(path, PrinterSettings{}));
    std::string notes;
    ASSERT_TRUE(ReadWholeFile(dir.file("notes"), notes));
    EXPECT_EQ(notes, EncodePrinterSettings(Chosen()));

    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opening a FIFO to read normally blocks until a writer comes, so a plain open would hang the
    // test here.
    EXPECT_EQ(ReadPrinterSettingsFile(path), std::nullopt);
    EXPECT_FALSE(WritePrinterSettingsFile(path, Chosen()));
    struct stat st {};
    // lstat looks at the path itself, and finding the FIFO still there shows that the write did
    // not replace it either.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
#endif
}

} // namespace
} // namespace tollwick
