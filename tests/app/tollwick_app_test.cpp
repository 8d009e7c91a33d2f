/*
 * Runs the whole application object against the fixture's temporary directory, test clock, fake
 * connections and recorded message boxes. The tests follow it through start-up, through polls that
 * begin and end calls, and on to the termination signal. An ended call reaches the log in two
 * steps: a poll puts it in a queue, and the event loop or a direct DrainFinishedCalls() writes it
 * out. A test therefore has to let one of these run before it expects the log to hold the call.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

#include "model/call_types.h"
#include "model/phone_lines.h"
#include "platform/atomic_file.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "store/config_store.h"
#include "support/app_fixture.h"
#include "support/file_rewrites.h"

namespace tollwick {
namespace {

using test::AppFixture;

class TollwickAppTest : public AppFixture {};

TEST_F(TollwickAppTest, StartUpRunsItsStepsInOrderAndSetsUpAFirstRunStore) {
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    // The whole order is compared, not just the presence of the steps. The lock comes before the
    // store, which lets a refused copy leave no store file behind.
    EXPECT_EQ(
        app_->StartUpSteps(),
        (std::vector<std::string>{"instance lock", "help path", "store", "command line", "splash",
                                  "log path", "settings", "phone lines", "limit periods", "palette",
                                  "connection callbacks", "purge check"}));
    EXPECT_EQ(app_->Settings().showMsg, 0);
    EXPECT_EQ(app_->Settings().autoPurge, 1);
    EXPECT_EQ(app_->Settings().maxLog, 500);
    // Auto-purge is on by default: the main window runs the purge step.
    EXPECT_TRUE(app_->IsPurgeCheckPending());
    EXPECT_EQ(app_->GetLogPath(), dir_.file("data") + "/Tollwick/Tollwick.log");

    // What the first run left in the store file.
    auto stored = ConfigStore::openFile(StorePath(), ConfigStore::Mode::ReadOnly);
    EXPECT_TRUE(stored->keyExists("Software\\Brackwater\\Tollwick\\Settings"));
    EXPECT_TRUE(stored->keyExists("Software\\Brackwater\\Tollwick\\PhoneLine1"));
    EXPECT_EQ(GetCurrentPhoneLine(*stored, true), "BT");
}

// The tray icon does not wait for the month's rollover to reach the file:
// start-up keeps its changes in memory and FinishStartUp writes them once.
TEST_F(TollwickAppTest, StartUpChangesReachTheFileInOneRewriteWhenStartUpFinishes) {
    const std::string app = "[HKEY_CURRENT_USER\\Software\\Brackwater\\Tollwick";
    // A store last reset in month 11 (hex 0b) with 3.25 on its total, while the test clock stands
    // in December. The rollover therefore has to bring the month to 12 and the total to 0.00.
    const std::string file = "REGEDIT4\n\n" + app + "]\n\"NumPhoneLines\"=dword:00000001\n" +
                             "\"CurrentPhoneLine\"=\"PhoneLine1\"\n\n" + app +
                             "\\PhoneLine1]\n@=\"BT\"\n\n" + app +
                             "\\PhoneLine1\\Costings\\Local Call]\n\"LimitType\"=dword:00000002\n"
                             "\"CostLimit\"=\"10.000000\"\n\"LastResetValue\"=dword:0000000b\n"
                             "\"TotalCost\"=\"3.250000\"\n";
    ASSERT_TRUE(EnsureDirectory(DirectoryOf(StorePath())));
    ASSERT_TRUE(WriteFileAtomically(StorePath(), file));
    // Created after the test has written the file itself, so that this write is not counted.
    test::FileRewrites rewrites(StorePath());

    CTollwickApp::Environment environment;
    environment.remoteAccess = std::make_unique<test::FakeRemoteAccess>();
    // StartUp() is called directly, and FinishStartUp() only further down, so that the state
    // between the two can be looked at.
    ASSERT_EQ(app_->StartUp({QStringLiteral("tollwick"), QStringLiteral("/Embedding")},
                            std::move(environment)),
              CTollwickApp::StartResult::Running);
    const std::string section = "PhoneLine1\\Costings\\Local Call";
    EXPECT_EQ(app_->GetStore().readString(section, "TotalCost", ""), "0.00"); // December's
    // The store in memory already gives 0.00, but the file must be untouched; the comparison of
    // its whole text below confirms the count.
    EXPECT_EQ(rewrites.take(), 0);
    std::string onDisk;
    ASSERT_TRUE(ReadWholeFile(StorePath(), onDisk));
    EXPECT_EQ(onDisk, file);

    app_->FinishStartUp();
    // The rollover and the first-run settings reach the file together. take() also starts the
    // count afresh, which is why the later checks expect 0 and 1 and not running totals.
    EXPECT_EQ(rewrites.take(), 1);
    auto stored = ConfigStore::openFile(StorePath(), ConfigStore::Mode::ReadOnly);
    EXPECT_EQ(stored->readInt(section, "LastResetValue", 0), 12);
    EXPECT_EQ(stored->readString(section, "TotalCost", ""), "0.00");
    EXPECT_TRUE(stored->keyExists("Software\\Brackwater\\Tollwick\\Settings"));

    // Later changes are written at once again.
    app_->FinishStartUp();
    // Nothing has changed since the last write, so finishing a second time must not touch the
    // file.
    EXPECT_EQ(rewrites.take(), 0);
    app_->GetStore().writeInt("Settings", "MaxLog", 77);
    EXPECT_EQ(rewrites.take(), 1);
}

TEST_F(TollwickAppTest, ASecondCopySaysSoAndTouchesNothing) {
    // The test plays the first copy itself, by holding the lock that the application will ask for.
    InstanceLock running;
    ASSERT_EQ(running.acquire(dir_.file("Tollwick.lock")), InstanceLock::Result::Acquired);

    EXPECT_EQ(Start(), CTollwickApp::StartResult::AlreadyRunning);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "Tollwick is already running!");
    EXPECT_EQ(boxes_.Shown()[0].caption, "Tollwick");
    EXPECT_EQ(boxes_.Shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(boxes_.Shown()[0].buttons, MessageButtons::Ok);
    EXPECT_NE(access(StorePath().c_str(), F_OK), 0) << "no store written by the second copy";
    EXPECT_NE(access((dir_.file("data") + "/Tollwick").c_str(), F_OK), 0);
    EXPECT_TRUE(running.held());
}

TEST_F(TollwickAppTest, PurgeCheckFollowsAutoPurgeAndTheLogSize) {
    {
        // Written before Start(), and in a block of its own so that this store is gone before the
        // application opens the file.
        auto store = ConfigStore::openFile(StorePath());
        store->writeInt("Settings", "AutoPurge", 0);
    }
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    EXPECT_FALSE(app_->IsPurgeCheckPending()) << "no log, auto-purge off";
}

TEST_F(TollwickAppTest, FreedSlotsAreReusedWithTheirWarnedFlagCleared) {
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    // Slots fill in the order of dialling: 11 takes slot 0 and 12 takes slot 1. When 11 hangs up,
    // slot 0 keeps its place with handle 0, which marks it free. 13 then goes into it and the
    // count stays at 2.
    Dial(11, "P");
    Dial(12, "Q");
    ASSERT_EQ(app_->GetSlotCount(), 2u);
    EXPECT_EQ(app_->GetSlotHandle(0), 11u);
    EXPECT_EQ(app_->GetSlotHandle(1), 12u);
    app_->SetSlotWarned(0, true);

    HangUp(11);
    EXPECT_EQ(app_->GetSlotHandle(0), 0u);
    Dial(13, "R");
    EXPECT_EQ(app_->GetSlotCount(), 2u);
    EXPECT_EQ(app_->GetSlotHandle(0), 13u);
    // The flag was set for the call on handle 11. If it stayed with the slot, the new call would
    // count as warned from its start.
    EXPECT_FALSE(app_->IsSlotWarned(0));
}

TEST_F(TollwickAppTest, AnUnregisteredEntryIsListedOnceARegisteredOneNever) {
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    // Having a call type is what makes an entry registered. Home gets none and is dialled twice,
    // yet it must be listed once.
    SetPhoneEntryCallType(app_->GetStore(), "Work", "Local Call");
    Dial(1, "Home");
    HangUp(1);
    Dial(2, "Home");
    Dial(3, "Work");
    ASSERT_EQ(app_->GetUnregisteredEntries().size(), 1u);
    EXPECT_EQ(app_->GetUnregisteredEntries().at(0), "Home");
}

TEST_F(TollwickAppTest, FinishedCallsAreLoggedFromTheOwnLoopInOrder) {
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    Dial(1, "First");
    Dial(2, "Second");
    clock_.advanceSeconds(90);
    // Both connections go before the one poll, so both calls end in the same pass and the log has
    // to keep their order in the queue.
    access_->Vanish(1);
    access_->Vanish(2);
    Poll();
    EXPECT_EQ(app_->QueuedFinishedCalls(), 2u);
    EXPECT_TRUE(LoggedCalls().empty()) << "never logged inside the poll";

    // WaitFor lets the event loop run, and that is what empties the queue.
    ASSERT_TRUE(WaitFor([&] { return app_->QueuedFinishedCalls() == 0; }));
    const auto calls = LoggedCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].entryName, "First");
    EXPECT_EQ(calls[1].entryName, "Second");
    EXPECT_EQ(calls[0].cost, 0.0f) << "unregistered entry";
    EXPECT_EQ(calls[0].callType, kCallTypeNotAvailable);
    EXPECT_EQ((calls[0].endTime - calls[0].startTime).totalSecondsRounded(), 90);
}

TEST_F(TollwickAppTest, ACallEndingWhileABoxIsUpIsLoggedAtOnceItsOwnBoxWaits) {
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    // A torn tail in the log: the append moves it aside and has that to tell.
    ASSERT_EQ(system(("mkdir -p " + dir_.file("data/Tollwick") + " && printf 'torn' > " + LogPath())
                         .c_str()),
              0);
    Dial(1, "Home");
    bool loggedInsideBox = false;
    // A value that no real count here would reach, so it stands out if the responder never gets as
    // far as setting it.
    std::size_t boxesInsideBox = 99;
    boxes_.SetResponder([&](const MessageBoxRequest& box) {
        // Boxes opened by the application itself come through this responder too. They have
        // another caption and are answered at once, so the hang-up below happens only inside the
        // warning box.
        if (box.caption != "Oh dear") return MessageAnswer::Ok;
        HangUp(1);
        // The box's own loop logs the call; its damage notice waits.
        loggedInsideBox = WaitFor([&] { return LoggedCalls().size() == 1; });
        // The condition is never true, so the loop runs for the full 300. That gives a damage
        // notice shown too early the time to appear and be counted.
        WaitFor([] { return false; }, 300);
        boxesInsideBox = boxes_.Shown().size();
        return MessageAnswer::No;
    });
    ShowMessageBox(nullptr, "warning", "Oh dear", MessageIcon::Question, MessageButtons::YesNo);
    EXPECT_TRUE(loggedInsideBox);
    EXPECT_EQ(boxesInsideBox, 1u) << "no box of the drain's inside another";
    EXPECT_EQ(app_->QueuedFinishedCalls(), 0u);
    // Once the warning box has returned the notice may come up, as the second box shown.
    ASSERT_TRUE(WaitFor([&] { return boxes_.Shown().size() == 2; }));
    EXPECT_TRUE(boxes_.Shown()[1].text.contains("Tollwick.log.damaged"));
}

TEST_F(TollwickAppTest, AFailedWriteIsToldOnceAndRetriedUntilItSucceeds) {
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    // The log's folder cannot be created while a file stands in its place.
    const std::string folder = dir_.file("data") + "/Tollwick";
    ASSERT_EQ(system(("mkdir -p " + dir_.file("data") + " && touch " + folder).c_str()), 0);
    Dial(1, "Home");
    HangUp(1);
    ASSERT_TRUE(WaitFor([&] { return boxes_.Shown().size() == 1; }));
    EXPECT_EQ(app_->QueuedFinishedCalls(), 1u);
    // Tries the write again by hand. The file still stands in the folder's place, so the call
    // stays queued, and no second box may appear for it.
    app_->DrainFinishedCalls();
    EXPECT_EQ(boxes_.Shown().size(), 1u) << "told once per run";

    ASSERT_EQ(unlink(folder.c_str()), 0);
    // With the obstacle gone, the same drain creates the folder and logs the call that was held in
    // the queue all along.
    app_->DrainFinishedCalls();
    EXPECT_EQ(app_->QueuedFinishedCalls(), 0u);
    EXPECT_EQ(LoggedCalls().size(), 1u);
}

TEST_F(TollwickAppTest, SigtermAsksToCloseThroughTheEventLoop) {
    ASSERT_EQ(Start(), CTollwickApp::StartResult::Running);
    bool asked = false;
    QObject::connect(app_.get(), &CTollwickApp::terminationRequested, [&] { asked = true; });
    // Start() must have installed its handler by now, as the default action of SIGTERM would end
    // the test program. raise() returns after the handler has run, so asked being false below
    // shows that the handler does not emit the signal itself.
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_FALSE(asked) << "nothing happens inside the signal handler";
    // Only now does the event loop run, and it delivers the request to close.
    EXPECT_TRUE(WaitFor([&] { return asked; }));
}

} // namespace
} // namespace tollwick
