// Damage in the middle of the call log is moved out of it and told to the
// user once, in a box owned by the main window.

#include "calllog/log_fixtures.h"
#include "calllog/record_format.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "support/ui_fixture.h"

namespace tollwick {
namespace {

class LogDamageTest : public test::UiFixture {
protected:
    // Three records, the second with a start time that is not a date; the
    // damaged range ("bytes A-B").
    std::string WriteDamagedLog() {
        std::string bytes;
        for (int n = 1; n <= 3; ++n) EncodeRecord(test::MakeRecord(n), bytes);
        const size_t second = EncodeRecord(test::MakeRecord(1)).size();
        const size_t third = bytes.size() - EncodeRecord(test::MakeRecord(3)).size();
        bytes[second + 32] = '\x07';
        EXPECT_TRUE(EnsureDirectory(DirectoryOf(LogPath())));
        EXPECT_TRUE(WriteFileAtomically(LogPath(), bytes));
        return "bytes " + std::to_string(second) + "-" + std::to_string(third - 1);
    }
    std::vector<MessageBoxRequest> DamageBoxes() const {
        std::vector<MessageBoxRequest> found;
        for (const MessageBoxRequest& box : Boxes())
            if (box.text.contains(QStringLiteral("call log was damaged"))) found.push_back(box);
        return found;
    }
    void ExpectToldOf(const std::string& range) {
        const auto boxes = DamageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, window_.get());
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Tollwick"));
        EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(range)))
            << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(LogPath() + ".damaged")))
            << boxes[0].text.toStdString();
    }
};

TEST_F(LogDamageTest, TheStartUpPurgeTellsOfTheDamageItMovedAside) {
    const std::string range = WriteDamagedLog();
    window_->Initialise(); // "AutoPurge" is on
    ShowLaterBoxes();
    ExpectToldOf(range);
    ASSERT_EQ(LoggedCalls().size(), 2u);
    EXPECT_EQ(LoggedCalls()[1].entryName, "Entry 3");
}

TEST_F(LogDamageTest, AnAppendTellsOfTheDamageItMovedAsideOnce) {
    InitialiseMainWindow();
    const std::string range = WriteDamagedLog();
    Dial(1, "Home");
    HangUp(1);
    ASSERT_TRUE(WaitFor([&] { return LoggedCalls().size() == 3 && !DamageBoxes().empty(); }));
    ExpectToldOf(range);

    Dial(2, "Home");
    HangUp(2);
    ASSERT_TRUE(WaitFor([&] { return LoggedCalls().size() == 4; }));
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(DamageBoxes().size(), 1u);
}

} // namespace
} // namespace tollwick
