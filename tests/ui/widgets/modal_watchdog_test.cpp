/*
 * Checks how the UI fixture treats modal boxes: one left unanswered is closed and recorded as a
 * non-fatal failure quoting its caption and text, while one answered promptly returns its own
 * result.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>

#include "support/ui_fixture.h"

namespace tollwick {
namespace {

class ModalWatchdogTest : public test::UiFixture {};

// A box nobody answers closes within seconds and the test fails naming it.
TEST_F(ModalWatchdogTest, AnUnexpectedBoxFailsTheTestWithinSecondsNamingIt) {
    ::testing::TestPartResultArray failures;
    // The inner block ends the interception before the checks run. Inside it, their own failures
    // would land in the array instead of failing this test.
    QElapsedTimer elapsed;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        QMessageBox box(QMessageBox::Warning, "Unexpected Caption", "Nobody expected this box",
                        QMessageBox::Ok, &MainWindow());
        elapsed.start();
        box.exec();
    }
    EXPECT_LT(elapsed.elapsed(), 10000);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("\"Unexpected Caption\""), std::string::npos) << message;
    EXPECT_NE(message.find("Nobody expected this box"), std::string::npos) << message;
}

// A modal window the test drives at once is left alone.
TEST_F(ModalWatchdogTest, AModalWindowTheTestDrivesIsLeftAlone) {
    QMessageBox box(QMessageBox::Question, "Driven", "Answered at once", QMessageBox::Yes,
                    &MainWindow());
    // The answer is queued before exec(), because exec() blocks and the timer can fire only within
    // its event loop.
    QTimer::singleShot(300, &box, [&box] { box.done(QMessageBox::Yes); });
    EXPECT_EQ(box.exec(), QMessageBox::Yes);
}

} // namespace
} // namespace tollwick
