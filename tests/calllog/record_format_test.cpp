/*
 * Pins down the bytes of a log record and how a walk reads them back. The first tests compare
 * encoded records with fixed hex text; the next ones encode, walk and compare fields. The last
 * ones cut or corrupt a log and expect the walk to keep the whole records before the damage.
 * EncodeRecord and WalkLog are tested against each other, so the hex cases are what catches a
 * change made to both sides alike.
 */
#include "calllog/record_format.h"

#include <gtest/gtest.h>

#include "calllog/log_fixtures.h"

namespace tollwick {
namespace {

// Bytes are taken as unsigned char, because a negative char shifted right would index before the
// digit table.
std::string hex(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// The smallest record: four empty strings, two dates, no cost and no segments. Midnight and noon
// of the same day differ by exactly half a day in the stored double.
CallRecord emptyRecord() {
    CallRecord r;
    r.startTime = DateTime::fromFields(2000, 1, 1);
    r.endTime = DateTime::fromFields(2000, 1, 1, 12);
    return r;
}

TEST(RecordFormat, DatesAreStatusFirstThenTheLittleEndianDouble) {
    const std::string bytes = EncodeRecord(emptyRecord());
    // The sizes add up to 36: four length bytes, two dates of 12 bytes each, then four bytes each
    // for cost and segment count.
    ASSERT_EQ(bytes.size(), kMinRecordBytes);
    EXPECT_EQ(hex(bytes.substr(0, 4)), "00 00 00 00"); // four empty strings
    EXPECT_EQ(hex(bytes.substr(4, 12)), "00 00 00 00 00 00 00 00 C0 D5 E1 40");
    EXPECT_EQ(hex(bytes.substr(16, 12)), "00 00 00 00 00 00 00 00 D0 D5 E1 40"); // 36526.5
    EXPECT_EQ(hex(bytes.substr(28, 8)), "00 00 00 00 00 00 00 00");              // cost, count
}

// Lengths up to 254 take one byte. From 255 an FF comes first, followed by 16 bits, and from 65534
// the 16 bits are FFFF and a 32-bit length follows. All are little-endian: 70000 is hex 11170,
// written 70 11 01 00.
TEST(RecordFormat, StringLengthPrefixes) {
    struct Case {
        size_t length;
        std::string prefix;
    } cases[] = {
        {0, "00"},
        {254, "FE"},
        {255, "FF FF 00"},
        {65533, "FF FD FF"},
        {65534, "FF FF FF FE FF 00 00"},
        {65535, "FF FF FF FF FF 00 00"},
        {70000, "FF FF FF 70 11 01 00"},
    };
    for (const Case& c : cases) {
        CallRecord r = emptyRecord();
        r.entryName.assign(c.length, 'x');
        const std::string bytes = EncodeRecord(r);
        // Each byte is two digits plus a space, except the last: "FF FD FF" has 8 characters, and
        // 9 / 3 gives 3 bytes.
        const size_t prefixBytes = (c.prefix.size() + 1) / 3;
        // The entry name is the second string, so its prefix starts after the single zero byte of
        // the empty phone line.
        EXPECT_EQ(hex(bytes.substr(1, prefixBytes)), c.prefix) << c.length;
        // The minimum already counts one prefix byte for the entry name, hence the - 1. For 254
        // characters that is 36 - 1 + 1 + 254 = 290.
        EXPECT_EQ(bytes.size(), kMinRecordBytes - 1 + prefixBytes + c.length) << c.length;

        std::vector<CallRecord> back;
        const LogWalk walk = WalkLog(bytes, &back);
        ASSERT_TRUE(walk.whole) << c.length;
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].entryName, r.entryName) << c.length;
    }
}

TEST(RecordFormat, RecordsReadBackWithDurationAndNotAvailable) {
    CallRecord unregistered = test::MakeRecord(9, 0);
    unregistered.callType.clear();
    unregistered.cost = 0.0f;
    unregistered.phoneNumber.clear();
    const CallRecord registered = test::MakeRecord(1, 3);
    // Bytes that need no translation: the strings are raw, but for control
    // bytes below TAB, which are written as spaces.
    CallRecord raw = test::MakeRecord(2);
    // The explicit length of 13 keeps the zero byte in the string; without it the text would end
    // there.
    raw.entryName = std::string("M\xfcller \x00\xff\x08\t\r\n", 13);

    std::string bytes;
    for (const CallRecord* r : {&registered, static_cast<const CallRecord*>(&unregistered),
                                static_cast<const CallRecord*>(&raw)})
        EncodeRecord(*r, bytes);
    // The literal is the four strings run together, 28 characters; their one-byte prefixes are
    // already in kMinRecordBytes.
    EXPECT_EQ(EncodeRecord(registered).size(),
              kMinRecordBytes + 3 * kSegmentBytes +
                  std::string("BTEntry 10845 1001Local Call").size());

    std::vector<CallRecord> back;
    const LogWalk walk = WalkLog(bytes, &back);
    EXPECT_TRUE(walk.whole);
    EXPECT_EQ(walk.records, 3u);
    EXPECT_EQ(walk.wholeBytes, bytes.size());
    ASSERT_EQ(back.size(), 3u);

    EXPECT_EQ(back[0].entryName, "Entry 1");
    EXPECT_EQ(back[0].callType, "Local Call");
    EXPECT_EQ(back[0].startTime, registered.startTime);
    EXPECT_EQ(back[0].endTime, registered.endTime);
    EXPECT_EQ(back[0].cost, registered.cost);
    // A record has no field of its own for the call's duration, so the reader has to work it out.
    EXPECT_EQ(back[0].duration.totalSecondsRounded(), 45);
    ASSERT_EQ(back[0].segments.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[0].segments[i].duration, registered.segments[i].duration);
        EXPECT_EQ(back[0].segments[i].cost, registered.segments[i].cost);
        EXPECT_EQ(back[0].segments[i].band, registered.segments[i].band);
    }
    EXPECT_EQ(back[1].callType, kCallTypeNotAvailable);
    EXPECT_EQ(back[1].cost, 0.0f);
    EXPECT_TRUE(back[1].segments.empty());
    // The bytes 00 and 08 come back as spaces, while FF, TAB and the line break are unchanged.
    EXPECT_EQ(back[2].entryName, std::string("M\xfcller  \xff \t\r\n"));

    // Rewritten from memory, the unregistered call now says "Not available".
    std::vector<CallRecord> again;
    // The 1 starts at the second record, so the registered call is left out and the unregistered
    // one comes first.
    ASSERT_TRUE(WalkLog(EncodeRecords(back, 1), &again).whole);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].callType, kCallTypeNotAvailable);
}

TEST(RecordFormat, EmptyInputIsAWholeLogOfNoRecords) {
    std::vector<CallRecord> back;
    const LogWalk walk = WalkLog({}, &back);
    EXPECT_TRUE(walk.whole);
    EXPECT_EQ(walk.records, 0u);
    EXPECT_TRUE(back.empty());
}

TEST(RecordFormat, EveryCutInsideARecordIsDamageAtTheLastWholeRecord) {
    const std::string first = EncodeRecord(test::MakeRecord(1, 2));
    const std::string second = EncodeRecord(test::MakeRecord(2, 2));
    const std::string bytes = first + second;
    // The loop starts one byte past the first record, because a cut exactly at its end leaves a
    // whole log, and it stops before the full length for the same reason.
    for (size_t cut = first.size() + 1; cut < bytes.size(); ++cut) {
        std::vector<CallRecord> back;
        const LogWalk walk = WalkLog(std::string_view(bytes).substr(0, cut), &back);
        EXPECT_FALSE(walk.whole) << cut;
        EXPECT_EQ(walk.records, 1u) << cut;
        EXPECT_EQ(walk.wholeBytes, first.size()) << cut;
        EXPECT_FALSE(walk.problem.empty()) << cut;
        EXPECT_EQ(back.size(), 1u) << cut;
    }
}

TEST(RecordFormat, LengthsAndCountsBeyondTheBytesAreDamageNotAllocations) {
    const std::string good = EncodeRecord(test::MakeRecord(1));
    // A 4 GiB string, a 64 KiB string and 4 billion segments, each in a short tail.
    std::string hugeString = good + std::string("\xff\xff\xff\xff\xff\xff\xff", 7) + "abc";
    std::string midString = good + std::string("\xff\xfd\xff", 3) + "abc";
    CallRecord noSegments = emptyRecord();
    // The segment count is the last four bytes of a record without segments, so replacing them
    // announces 4294967295 segments with only 20 bytes behind them.
    std::string hugeCount = EncodeRecord(noSegments);
    hugeCount.replace(hugeCount.size() - 4, 4, "\xff\xff\xff\xff");
    hugeCount = good + hugeCount + std::string(20, '\0');

    for (const std::string* bytes : {&hugeString, &midString, &hugeCount}) {
        std::vector<CallRecord> back;
        const LogWalk walk = WalkLog(*bytes, &back);
        EXPECT_FALSE(walk.whole);
        EXPECT_EQ(walk.records, 1u);
        EXPECT_EQ(walk.wholeBytes, good.size());
    }
}

} // namespace
} // namespace tollwick
