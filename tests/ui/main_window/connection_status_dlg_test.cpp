// The Connection Status dialog in a started application: the real monitor
// fed by the scripted remote-access double, the store in temporary XDG
// folders, a set clock, the main window's heartbeat driven by hand and
// message boxes answered by the test hook.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <memory>
#include <ostream>
#include <vector>

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "costing/rate_band.h"
#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "monitor/connection_monitor.h"
#include "platform/clock.h"
#include "store/config_store.h"
#include "support/dark_palette.h"
#include "support/locale_guard.h"
#include "support/ui_fixture.h"
#include "ui/main_window/connection_status_dlg.h"
#include "ui/main_window/tollwick_dlg.h"

namespace tollwick {
namespace {

using test::LocaleGuard;
namespace names = status_controls;

class ConnectionStatusDlgTest : public test::UiFixture {
protected:
    // A connection dialled while Tollwick runs, its device type as the
    // backend reports it.
    void Dial(RemoteHandle handle, const std::string& entry,
              const std::string& deviceType = "MODEM") {
        // The poll before the connected state matters: the monitor sees the call dialling first
        // and so treats it as one started while Tollwick runs. Without it the dialog would show
        // its note about connections that were already active.
        access_->Add(handle, entry, remote_state::kConnectDevice, deviceType, "ttyS0");
        Poll();
        access_->SetState(handle, remote_state::kConnected);
        Poll();
    }

    // Opens the dialog as exec() would, without a modal loop of its own.
    std::unique_ptr<CConnectionStatusDlg> Open() {
        // The events are processed so that whatever the dialog puts off until it is shown has
        // happened before a test looks at it. The caller owns the dialog, and destroying it closes
        // it.
        auto dialog = std::make_unique<CConnectionStatusDlg>(*app_);
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    static QPushButton* Button(QWidget& dialog, const char* name) {
        return Control<QPushButton>(dialog, name);
    }
    static void PressEscape(QWidget& widget) { Key(widget, Qt::Key_Escape); }

    LocaleGuard timeLocale_{LC_TIME, "C"};
    LocaleGuard moneyLocale_{LC_MONETARY, "C"};
};

TEST_F(ConnectionStatusDlgTest, ShowsTheConnectionAndRefreshesItOnEveryHeartbeat) {
    // Cost and band are only worked out for an entry with a call type, so the type is stored
    // before the call is dialled.
    SetPhoneEntryCallType(Store(), "Home ISP", "Local Call");
    access_->SetPhonebook("Home ISP", {"01632", "960123", kUseCountryAndAreaCodes});
    Dial(11, "Home ISP");
    auto dialog = Open();

    EXPECT_EQ(dialog->windowTitle(), "Home ISP");
    EXPECT_EQ(Text(*dialog, names::kDeviceName), "ttyS0");
    EXPECT_EQ(Text(*dialog, names::kDeviceType), "Modem");
    EXPECT_EQ(Text(*dialog, names::kPhoneLine), "BT");
    EXPECT_EQ(Text(*dialog, names::kPhoneNumber), "(01632) 960123");
    EXPECT_EQ(Text(*dialog, names::kCallType), "Local Call");
    EXPECT_EQ(Text(*dialog, names::kStartTime), "12/14/26 10:00:00");
    // The hours are padded to three places, which keeps the texts lined up as they grow.
    EXPECT_EQ(Text(*dialog, names::kDuration), "  0:00:00");
    // Filled by the first refresh.
    EXPECT_EQ(Text(*dialog, names::kEstimatedCost), "Not Available");
    EXPECT_EQ(Text(*dialog, names::kCostingPeriod), "Not Available");
    EXPECT_FALSE(Shown(*dialog, names::kBestTimeNote));
    // No limit is set for this call type, so all of the limit's controls stay hidden.
    for (const char* limitControl : {names::kPeriodTotalLabel, names::kPeriodTotal,
                                     names::kLimitLabel, names::kLimitValue, names::kLimitNote})
        EXPECT_FALSE(Shown(*dialog, limitControl)) << limitControl;
    EXPECT_FALSE(dialog->IsBusy());
    EXPECT_TRUE(boxes_.Shown().empty());

    // Ten minutes at the default peak rate of 0.03 a minute.
    clock_.advanceSeconds(600);
    Heartbeat();
    EXPECT_EQ(Text(*dialog, names::kDuration), "  0:10:00");
    EXPECT_EQ(Text(*dialog, names::kEstimatedCost), "0.30");
    EXPECT_EQ(Text(*dialog, names::kCostingPeriod), "Peak Rate");

    // Past 18:00 the band in force is off-peak.
    clock_.set(DateTime::fromFields(2026, 12, 14, 18, 0, 5));
    Heartbeat();
    // From 10:00:00 to 18:00:05 is 8:00:05. The duration covers the whole call while the period
    // names the band in force now.
    EXPECT_EQ(Text(*dialog, names::kDuration), "  8:00:05");
    EXPECT_EQ(Text(*dialog, names::kCostingPeriod), "Off Peak Rate");
}

TEST_F(ConnectionStatusDlgTest, StatusButtonRunsItModallyWithTheHeartbeatRefreshingIt) {
    SetPhoneEntryCallType(Store(), "Home ISP", "Local Call");
    Dial(11, "Home ISP");
    clock_.advanceSeconds(600);

    bool openDialogSet = false;
    QString duration, cost;
    // The click below doesn't return until the dialog closes. This timer fires inside the dialog's
    // own event loop, which is the only place where the open dialog can be inspected.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CConnectionStatusDlg*>(app_->GetStatusDialog());
        if (!dialog) {
            // If some other dialog is modal instead, it is ended here, so that the test fails on
            // its expectations and doesn't hang.
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
            return;
        }
        openDialogSet = window_->OpenDialog() == dialog;
        Heartbeat();
        // The texts are copied out because the dialog no longer exists once the click has
        // returned.
        duration = Text(*dialog, names::kDuration);
        cost = Text(*dialog, names::kEstimatedCost);
        Click(Button(*dialog, names::kOk));
    });
    auto* status = window_->findChild<QPushButton*>(QString::fromUtf8(main_controls::kStatus));
    ASSERT_NE(status, nullptr);
    status->click();

    EXPECT_TRUE(openDialogSet);
    EXPECT_EQ(duration, "  0:10:00");
    EXPECT_EQ(cost, "0.30");
    // Both the application and the main window must have forgotten the dialog, or they would keep
    // a pointer to a destroyed object.
    EXPECT_EQ(app_->GetStatusDialog(), nullptr);
    EXPECT_EQ(window_->OpenDialog(), nullptr);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(ConnectionStatusDlgTest, EndingTollwickFromOutsideClosesItFirst) {
    // SIGTERM and the end of the desktop session end the main window while
    // the dialog runs modally over it; the dialog must not stay behind.
    Dial(11, "Home ISP");
    bool closedWithTheWindow = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CConnectionStatusDlg*>(app_->GetStatusDialog());
        if (!dialog) return;
        // Ends the main window from within the dialog's modal loop. The dialog has to be hidden by
        // the time this call returns, not at some later event.
        window_->EndDialog();
        closedWithTheWindow = !dialog->isVisible();
        if (!closedWithTheWindow) dialog->accept(); // ends the modal run
    });
    auto* status = window_->findChild<QPushButton*>(QString::fromUtf8(main_controls::kStatus));
    ASSERT_NE(status, nullptr);
    status->click();

    EXPECT_TRUE(closedWithTheWindow);
    EXPECT_TRUE(window_->IsEnded());
    EXPECT_EQ(app_->GetStatusDialog(), nullptr);
}

TEST_F(ConnectionStatusDlgTest, RegistersWithTheApplicationWhileOpen) {
    CTollwickApp& app = *app_;
    Dial(11, "Home ISP");
    auto dialog = Open();
    // The application knows the dialog only through its StatusDialogLink base, so the pointer is
    // converted to that type before the two are compared.
    EXPECT_EQ(app.GetStatusDialog(), static_cast<StatusDialogLink*>(dialog.get()));
    // Two ways out are tried: here the dialog is accepted while the object lives on, and further
    // down an open one is destroyed without being closed. Each must clear the registration.
    dialog->accept();
    EXPECT_EQ(app.GetStatusDialog(), nullptr);

    auto second = Open();
    EXPECT_EQ(app.GetStatusDialog(), static_cast<StatusDialogLink*>(second.get()));
    second.reset();
    EXPECT_EQ(app.GetStatusDialog(), nullptr);
}

TEST_F(ConnectionStatusDlgTest, NoActiveConnectionAtOpeningSaysSoAndCloses) {
    CConnectionStatusDlg dialog(*app_);
    // Should the dialog stay open, this ends the modal run.
    QTimer::singleShot(5000, &dialog, [&] { dialog.reject(); });
    // A result of its own, apart from accepted and rejected, tells the caller that there was
    // nothing to show.
    EXPECT_EQ(RunModal(dialog), CConnectionStatusDlg::kNoConnectionResult);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "Connection has been terminated");
    EXPECT_EQ(boxes_.Shown()[0].caption, "Connection terminated");
    EXPECT_EQ(boxes_.Shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(app_->GetStatusDialog(), nullptr);
}

TEST_F(ConnectionStatusDlgTest, NextAndPreviousWalkTheActiveConnections) {
    Dial(11, "First");
    Dial(22, "Second");
    Dial(33, "Third");
    auto dialog = Open();
    // The buttons are brought up to date by hand because no heartbeat has run since the dialog
    // opened.
    dialog->UpdateNavigationButtons();
    QPushButton* next = Button(*dialog, names::kNext);
    QPushButton* previous = Button(*dialog, names::kPrevious);
    ASSERT_TRUE(next && previous);
    ASSERT_TRUE(next->isEnabled());
    ASSERT_TRUE(previous->isEnabled());

    struct Step {
        QPushButton* button;
        const char* caption;
    };
    // Both directions wrap round: Next on Third leads to First, and Previous on First leads to
    // Third.
    const std::vector<Step> steps = {
        {next, "Second"},    {next, "Third"},      {next, "First"},
        {previous, "Third"}, {previous, "Second"},
    };
    for (const Step& step : steps) {
        Click(step.button);
        EXPECT_EQ(dialog->windowTitle(), step.caption);
    }
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ConnectionStatusDlgTest, NavigationIsEnabledOnlyWithMoreThanOneConnection) {
    Dial(11, "First");
    auto dialog = Open();
    Heartbeat();
    EXPECT_FALSE(Button(*dialog, names::kNext)->isEnabled());
    EXPECT_FALSE(Button(*dialog, names::kPrevious)->isEnabled());

    // A connection that comes or goes changes the buttons at the next heartbeat, without the
    // dialog being opened again.
    Dial(22, "Second");
    Heartbeat();
    EXPECT_TRUE(Button(*dialog, names::kNext)->isEnabled());
    EXPECT_TRUE(Button(*dialog, names::kPrevious)->isEnabled());

    HangUp(22);
    Heartbeat();
    EXPECT_FALSE(Button(*dialog, names::kNext)->isEnabled());
}

TEST_F(ConnectionStatusDlgTest, EscapeAndTheCloseBoxStepBackInsteadOfClosing) {
    Dial(11, "First");
    Dial(22, "Second");
    auto dialog = Open();
    ASSERT_EQ(dialog->windowTitle(), "First");

    // Escape acts as Previous. From First, with two connections, that wraps round to Second, and
    // the close box then steps back to First.
    PressEscape(*dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Second");

    // The close box.
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "First");

    // With one connection left Previous is disabled, and so are Escape and
    // the close box; neither closes the dialog.
    HangUp(22);
    Heartbeat();
    ASSERT_FALSE(Button(*dialog, names::kPrevious)->isEnabled());
    PressEscape(*dialog);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "First");
    EXPECT_TRUE(boxes_.Shown().empty());

    // OK ends it.
    Click(Button(*dialog, names::kOk));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(ConnectionStatusDlgTest, RejectStillEndsTheDialog) {
    // The main window's Exit ends an open dialog this way before Tollwick ends.
    Dial(11, "First");
    Dial(22, "Second");
    auto dialog = Open();
    // A direct call ends the dialog even with two connections up, unlike Escape, which only steps.
    // Whoever changes the Escape handling must keep the two apart.
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(ConnectionStatusDlgTest, SteppingWithNoConnectionLeftSaysSo) {
    Dial(11, "First");
    auto dialog = Open();
    // Gone from the monitor without the dialog having been told.
    Monitor().RemoveConnection(11);

    struct Case {
        const char* button;
        const char* caption;
    };
    // Both buttons run into the same empty monitor and differ only in the caption of the box.
    for (const Case& c : {Case{names::kNext, "Show next active connection?"},
                          Case{names::kPrevious, "Show previous connection?"}}) {
        boxes_.ClearShown();
        bool busyDuringBox = false;
        // Runs while the box is up and notes whether the dialog calls itself busy at that moment.
        // After the click the flag must be down again.
        boxes_.SetResponder([&](const MessageBoxRequest&) {
            busyDuringBox = dialog->IsBusy();
            return MessageAnswer::Ok;
        });
        // With fewer than two connections the button may be disabled, and a disabled button
        // ignores clicks.
        Button(*dialog, c.button)->setEnabled(true);
        Click(Button(*dialog, c.button));
        ASSERT_EQ(boxes_.Shown().size(), 1u) << c.button;
        EXPECT_EQ(boxes_.Shown()[0].text, "There are no connections available");
        EXPECT_EQ(boxes_.Shown()[0].caption, c.caption);
        EXPECT_EQ(boxes_.Shown()[0].icon, MessageIcon::Information);
        EXPECT_TRUE(busyDuringBox);
        EXPECT_FALSE(dialog->IsBusy());
        // With nothing to step to, the dialog keeps showing the connection it had.
        EXPECT_EQ(dialog->windowTitle(), "First");
    }
}

TEST_F(ConnectionStatusDlgTest, ShownConnectionEndingWithAnotherUpAsksWhatToDo) {
    struct Case {
        MessageAnswer answer;
        bool staysOpen;
        RemoteHandle first, second;
    };
    // Each answer gets handles of its own, so that nothing left from the first round can be taken
    // for a call of the second.
    for (const Case& c :
         {Case{MessageAnswer::Yes, true, 11, 22}, Case{MessageAnswer::No, false, 33, 44}}) {
        boxes_.ClearShown();
        Dial(c.first, "First");
        Dial(c.second, "Second");
        auto dialog = Open();
        ASSERT_EQ(dialog->windowTitle(), "First");

        bool busyDuringBox = false;
        boxes_.SetResponder([&](const MessageBoxRequest&) {
            busyDuringBox = dialog->IsBusy();
            return c.answer;
        });
        // The question is asked and answered inside this call, so the box and its effect can be
        // checked on the next lines.
        HangUp(c.first);
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_EQ(boxes_.Shown()[0].text, "Connection has been terminated - show next connection?");
        EXPECT_EQ(boxes_.Shown()[0].caption, "Connection terminated");
        EXPECT_EQ(boxes_.Shown()[0].icon, MessageIcon::Question);
        EXPECT_EQ(boxes_.Shown()[0].buttons, MessageButtons::YesNo);
        EXPECT_TRUE(busyDuringBox);
        EXPECT_EQ(dialog->isVisible(), c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(dialog->windowTitle(), "Second");
            EXPECT_FALSE(dialog->IsBusy());
        } else {
            // Declining closes the dialog as OK would, with an accepted result.
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
        }
        // The dialog goes first; otherwise the end of the second call would make it put up another
        // box.
        dialog.reset();
        HangUp(c.second);
    }
}

TEST_F(ConnectionStatusDlgTest, LastConnectionEndingSaysSoAndCloses) {
    Dial(11, "Only");
    auto dialog = Open();
    clock_.advanceSeconds(90);
    // This heartbeat fixes the duration at 1:30, the text that must still stand after the
    // connection has ended.
    Heartbeat();

    HangUp(11);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "Connection has been terminated");
    EXPECT_EQ(boxes_.Shown()[0].icon, MessageIcon::Information);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The copy it kept is the ended one; its texts are those of the last refresh.
    EXPECT_EQ(dialog->shownConnection().ended, 1);
    EXPECT_EQ(Text(*dialog, names::kDuration), "  0:01:30");
}

TEST_F(ConnectionStatusDlgTest, OtherConnectionEndingIsIgnored) {
    Dial(11, "First");
    Dial(22, "Second");
    auto dialog = Open();
    // Only the end of the connection on show raises a question; First is on show here, so the end
    // of Second passes without one.
    HangUp(22);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "First");
}

TEST_F(ConnectionStatusDlgTest, YesAfterTheOthersEndedMeanwhileClosesInsteadOfShowingADeadCall) {
    Dial(11, "First");
    Dial(22, "Second");
    auto dialog = Open();
    boxes_.SetResponder([&](const MessageBoxRequest& box) {
        // The heartbeat runs on while the question is up; the other call ends.
        if (box.buttons == MessageButtons::YesNo) {
            // Second ends while the question about First is still open, so the Yes that follows
            // has no connection left to lead to.
            HangUp(22);
            Heartbeat();
            return MessageAnswer::Yes;
        }
        return MessageAnswer::Ok;
    });
    HangUp(11);
    // The question comes first and then the notice. The dialog must look for a live connection
    // after the answer, not rely on what was up when it asked.
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_EQ(boxes_.Shown()[1].text, "Connection has been terminated");
    EXPECT_EQ(boxes_.Shown()[1].icon, MessageIcon::Information);
    EXPECT_FALSE(dialog->isVisible());
}

// Two calls of one call type on a cost limit of 0.07, 0.05 a call: Home
// ends while the dialog, run modally, shows Home2. Home's cost reaches the
// limit total at once, and Home2 is warned about with the dialog still up.
TEST_F(ConnectionStatusDlgTest, ACallEndingWhileItIsUpCountsTowardsTheLimitAtOnce) {
    const char* section = "PhoneLine1\\Costings\\Local Call";
    for (const char* entry : {"Home", "Home2"}) SetPhoneEntryCallType(Store(), entry, "Local Call");
    // With all four rates at zero a call costs just the minimum of 0.05, however long it lasts, so
    // the totals below can't drift with the clock.
    for (const char* band : {"Peak Rate", "Off Peak Rate", "Weekend Rate", "Other Rate"})
        Store().writeString(section, band, "0.000000");
    Store().writeString(section, "MinCallCost", "0.05");
    SetLimit("Local Call", kCostLimit, 15, 0.07f, 1);
    Dial(1, "Home");
    Dial(2, "Home2");
    Heartbeat();
    ASSERT_TRUE(boxes_.Shown().empty());
    auto dialog = Open();
    // The dialog was opened without a modal loop, so the application is told by hand that one is
    // running. The call is paired with LeaveModal at the end.
    app_->EnterModal(); // as when it runs from the Status button
    QTest::mouseClick(Button(*dialog, names::kNext), Qt::LeftButton);
    ASSERT_EQ(dialog->windowTitle(), "Home2");
    // The warning offers to hang up. Declining keeps Home2 connected and the dialog open for the
    // checks that follow.
    boxes_.PresetAnswers({MessageAnswer::No}); // no hang-up

    clock_.advanceSeconds(30);
    HangUp(1);
    // The test waits for the log, since an ended call need not be in it as soon as HangUp returns.
    ASSERT_TRUE(WaitFor([&] { return LoggedCalls().size() == 1; }));
    EXPECT_EQ(Store().readString(section, "TotalCost", ""), "0.050000");
    Heartbeat();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    // Home's stored 0.05 and the 0.05 of Home2 make 0.10, past 0.07, while either call alone stays
    // under it.
    EXPECT_EQ(boxes_.Shown()[0].text, "The 0.07 cost limit for entry Home2 has been exceeded!");
    EXPECT_EQ(Text(*dialog, names::kPeriodTotal), "0.10");
    app_->LeaveModal();
}

// The heartbeat's own timer drives the polls: a call that ends while the
// dialog's question about another one waits is logged to the second it ended.
TEST_F(ConnectionStatusDlgTest, ACallEndingWhileTheQuestionWaitsIsLoggedAsItEnded) {
    Dial(11, "First");
    Dial(22, "Second");
    Dial(33, "Third");
    auto dialog = Open();
    ASSERT_EQ(dialog->windowTitle(), "First");
    // A short real interval replaces the heartbeats driven by hand, so polls go on while the
    // message box waits for its answer.
    window_->HeartbeatTimer().setInterval(10);
    window_->HeartbeatTimer().start();
    DateTime secondEnded;
    boxes_.SetResponder([&](const MessageBoxRequest& box) {
        if (box.buttons != MessageButtons::YesNo) return DefaultAnswer(box.buttons);
        // The clock moves before the call vanishes, giving Second an end time 14 seconds after
        // First's. WaitFor then holds the answer back until the monitor has let the call go.
        clock_.advanceSeconds(14);
        secondEnded = clock_.now();
        access_->Vanish(22);
        WaitFor([&] { return Monitor().FindConnection(22) == nullptr; }); // handed off
        // The further 30 seconds are the trap: an end time taken when the box is answered would be
        // that much too late.
        clock_.advanceSeconds(30);                                        // the user answers later
        return MessageAnswer::Yes;
    });
    access_->Vanish(11);
    ASSERT_TRUE(WaitFor([&] { return LoggedCalls().size() == 2; }));
    // The timer is stopped before the checks so that no heartbeat changes the dialog or the log
    // under them.
    window_->HeartbeatTimer().stop();
    const std::vector<CallRecord> calls = LoggedCalls();
    EXPECT_EQ(calls[0].entryName, "First");
    // The clock had not moved when First ended, so its end is still the time at which the test
    // began.
    EXPECT_EQ(calls[0].endTime, test::kMondayMorning);
    EXPECT_EQ(calls[1].entryName, "Second");
    EXPECT_EQ(calls[1].endTime, secondEnded);
    EXPECT_EQ(dialog->windowTitle(), "Third") << "Yes shows the call still up";
}

TEST_F(ConnectionStatusDlgTest, EnterPressesTheFocusedButtonElseOk) {
    Dial(11, "First");
    Dial(22, "Second");
    auto dialog = Open();
    // The heartbeat enables Next, which has to be enabled to act on the key.
    Heartbeat();
    // The same key goes to two receivers: sent to Next it steps to Second, sent to the dialog
    // itself it acts as OK and closes it.
    QTest::keyClick(Button(*dialog, names::kNext), Qt::Key_Return);
    EXPECT_EQ(dialog->windowTitle(), "Second");
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible()) << "elsewhere Enter is OK";
}

TEST_F(ConnectionStatusDlgTest, LongTextsStayWholeOrEndInAnEllipsisInsideTheBox) {
    SetPhoneEntryCallType(Store(), "Home ISP", "Local Call");
    // An hours limit is used because its caption is the longer one, and so the harder to fit.
    SetLimit("Local Call", kHoursLimit, 15, 0.0f, 30);
    const std::string longName = "Brackwater Regional Telephone and Telegraph Company plc";
    // The unnamed value of a phone line's section is the name the dialog displays.
    Store().writeString(GetCurrentPhoneLine(Store(), false), "", longName);
    Dial(11, "Home ISP");
    auto dialog = Open();
    auto* box = dialog->findChild<QWidget*>(QStringLiteral("summaryBox"));
    ASSERT_NE(box, nullptr);
    // Two pixels are taken off on the left and right, so that a text touching the frame counts as
    // outside.
    const QRect inside = box->geometry().adjusted(2, 0, -2, 0);

    auto* caption = dialog->findChild<QLabel*>(QString::fromUtf8(names::kPeriodTotalLabel));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Estimated total hours for limit period:");
    // The size hint is the width the whole text needs; as long as the label is at least that wide,
    // nothing is cut off.
    EXPECT_LE(caption->sizeHint().width(), caption->width()) << "every letter shown";
    EXPECT_GE(caption->x(), inside.left());

    auto* line = dialog->findChild<QLabel*>(QString::fromUtf8(names::kPhoneLine));
    ASSERT_NE(line, nullptr);
    // The name must end in the single ellipsis character U+2026, not in three full stops. With
    // that one character removed, what is left has to be the beginning of the full name.
    EXPECT_TRUE(line->text().endsWith(QChar(0x2026))) << line->text().toStdString();
    EXPECT_TRUE(QString::fromStdString(longName).startsWith(line->text().chopped(1)));
    EXPECT_LE(line->sizeHint().width(), line->width());
    EXPECT_LE(line->geometry().right(), inside.right());
    // The full name stays within reach in the tooltip.
    EXPECT_EQ(line->toolTip().toStdString(), longName);
    test::SaveForReview(*dialog, QStringLiteral("connection_status_long_texts"));
}

TEST_F(ConnectionStatusDlgTest, ConnectionUpAtStartUpShowsTheBestTimeNote) {
    // One call is dialled and one is found already connected, so stepping between them shows that
    // the note belongs to the call and not to the dialog.
    Dial(11, "Dialled");
    FoundUp(22, "Found");
    auto dialog = Open();
    EXPECT_FALSE(Shown(*dialog, names::kBestTimeNote));
    Click(Button(*dialog, names::kNext));
    ASSERT_EQ(dialog->windowTitle(), "Found");
    EXPECT_TRUE(Shown(*dialog, names::kBestTimeNote));
    EXPECT_EQ(Text(*dialog, names::kBestTimeNote),
              "Best time possible, because connection was already active when Tollwick was "
              "started.");
    // Next wraps round to the dialled call, and the note has to disappear again.
    Click(Button(*dialog, names::kNext));
    EXPECT_FALSE(Shown(*dialog, names::kBestTimeNote));
    EXPECT_FALSE(Shown(*dialog, names::kLinkStartNote));
}

TEST_F(ConnectionStatusDlgTest, ConnectionUpAtStartUpIsTimedFromTheStartTheSystemTold) {
    // Added as connected from the start, with no dialling state for the monitor to see, so the
    // call counts as already active.
    access_->Add(33, "Told", remote_state::kConnected);
    const Instant upSince = clock_.moment().instant + (-600);
    // Gives the backend a start time for the call, ten minutes before the clock. With it the
    // dialog can show a true start and the 0:10:00, and the best-time note gives way to the other
    // one.
    access_->SetOrigin(33, "sim:33:1", upSince);
    Poll();
    Poll();
    auto dialog = Open();
    ASSERT_EQ(dialog->windowTitle(), "Told");
    EXPECT_FALSE(Shown(*dialog, names::kBestTimeNote));
    EXPECT_TRUE(Shown(*dialog, names::kLinkStartNote));
    EXPECT_EQ(Text(*dialog, names::kLinkStartNote),
              "Start time as the system reported it, because connection was already active "
              "when Tollwick was started.");
    // The backend tells an instant, while the dialog shows local time, so the expected text is
    // converted the same way.
    EXPECT_EQ(Text(*dialog, names::kStartTime),
              QString::fromStdString(DateTimeText(LocalDateTimeOf(upSince))));
    EXPECT_EQ(Text(*dialog, names::kDuration), "  0:10:00");
    test::SaveForReview(*dialog, QStringLiteral("connection_status_link_start"));
    dialog->setPalette(test::DarkPalette());
    test::SaveForReview(*dialog, QStringLiteral("connection_status_link_start_dark"));
}

TEST_F(ConnectionStatusDlgTest, UnregisteredEntryShowsNoCallTypeCostOrLimit) {
    // A limit exists, but for Local Call. The entry has no call type, so it must not be matched to
    // that limit.
    SetLimit("Local Call", kCostLimit, 0xF, 5.0f, 1);
    Dial(11, "Stranger");
    auto dialog = Open();
    EXPECT_EQ(Text(*dialog, names::kCallType), "Not Available");
    clock_.advanceSeconds(300);
    Heartbeat();
    // The duration needs no tariff and goes on counting, while cost and period stay unavailable.
    EXPECT_EQ(Text(*dialog, names::kDuration), "  0:05:00");
    EXPECT_EQ(Text(*dialog, names::kEstimatedCost), "Not Available");
    EXPECT_EQ(Text(*dialog, names::kCostingPeriod), "Not Available");
    for (const char* limitControl : {names::kPeriodTotalLabel, names::kPeriodTotal,
                                     names::kLimitLabel, names::kLimitValue, names::kLimitNote})
        EXPECT_FALSE(Shown(*dialog, limitControl)) << limitControl;
}

TEST_F(ConnectionStatusDlgTest, CostLimitShowsTheLimitAndThePeriodTotal) {
    SetPhoneEntryCallType(Store(), "Home ISP", "Local Call");
    SetLimit("Local Call", kCostLimit, BandBit(RateBand::Peak) | BandBit(RateBand::OffPeak), 5.0f,
             1);
    // Puts 1.50 into the period before the call, so that the total shown can be told from the
    // call's own cost.
    SetLimitTotals("Local Call", 1.5f, TimeSpan{});
    Dial(11, "Home ISP");
    auto dialog = Open();

    EXPECT_EQ(Text(*dialog, names::kPeriodTotalLabel), "Estimated total cost for limit period:");
    EXPECT_EQ(Text(*dialog, names::kLimitLabel), "Limit Cost:");
    EXPECT_EQ(Text(*dialog, names::kLimitValue), "5.00");
    for (const char* limitControl :
         {names::kPeriodTotalLabel, names::kPeriodTotal, names::kLimitLabel, names::kLimitValue})
        EXPECT_TRUE(Shown(*dialog, limitControl)) << limitControl;
    // Peak is counted.
    EXPECT_FALSE(Shown(*dialog, names::kLimitNote));

    // The stored 1.50 plus ten peak minutes.
    clock_.advanceSeconds(600);
    Heartbeat();
    EXPECT_EQ(Text(*dialog, names::kEstimatedCost), "0.30");
    // The total is the stored 1.50 plus the running call's 0.30; the call is counted before it has
    // ended.
    EXPECT_EQ(Text(*dialog, names::kPeriodTotal), "1.80");
}

TEST_F(ConnectionStatusDlgTest, HoursLimitShowsWholeHoursAndThePeriodHours) {
    SetPhoneEntryCallType(Store(), "Home ISP", "Local Call");
    SetLimit("Local Call", kHoursLimit, BandBit(RateBand::Peak), 0.0f, 30);
    // One day, 2 hours and 5 minutes, or 26:05:00. The 125 seconds below bring it to 26:07:05, so
    // days must be turned into hours and not dropped.
    SetLimitTotals("Local Call", 0.0f, TimeSpan::fromParts(1, 2, 5, 0));
    Dial(11, "Home ISP");
    auto dialog = Open();

    EXPECT_EQ(Text(*dialog, names::kPeriodTotalLabel), "Estimated total hours for limit period:");
    EXPECT_EQ(Text(*dialog, names::kLimitLabel), "Limit Hours:");
    EXPECT_EQ(Text(*dialog, names::kLimitValue), "30");

    clock_.advanceSeconds(125);
    Heartbeat();
    EXPECT_EQ(Text(*dialog, names::kPeriodTotal), " 26:07:05");
}

TEST_F(ConnectionStatusDlgTest, LimitNoteFollowsTheBandInForceWhenShownOnly) {
    SetPhoneEntryCallType(Store(), "Home ISP", "Local Call");
    // Only Off-Peak counts, and the dialog opens at 10:00 in Peak time, which makes the note
    // appear.
    SetLimit("Local Call", kCostLimit, BandBit(RateBand::OffPeak), 5.0f, 1);
    Dial(11, "Home ISP");
    auto dialog = Open();
    // Peak is not counted.
    EXPECT_TRUE(Shown(*dialog, names::kLimitNote));
    EXPECT_EQ(Text(*dialog, names::kLimitNote), "(rate not included in cost limit)");

    // Into off-peak time: the refresh leaves the note as it was.
    clock_.set(DateTime::fromFields(2026, 12, 14, 18, 30, 0));
    Heartbeat();
    EXPECT_EQ(Text(*dialog, names::kCostingPeriod), "Off Peak Rate");
    EXPECT_TRUE(Shown(*dialog, names::kLimitNote));

    // Shown again: decided afresh.
    dialog->ShowConnection(CConnectionStatusDlg::Which::Current);
    EXPECT_FALSE(Shown(*dialog, names::kLimitNote));
}

TEST_F(ConnectionStatusDlgTest, LongEntryNameIsCutInTheCaption) {
    // One character over the length at which the caption is cut, and below it a name exactly at
    // that length. The first keeps 40 characters and gains three full stops; the second stays
    // whole.
    const std::string fortyOne(41, 'x');
    const std::string forty(40, 'y');
    Dial(11, fortyOne);
    Dial(22, forty);
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QString::fromStdString(std::string(40, 'x') + "..."));
    Click(Button(*dialog, names::kNext));
    EXPECT_EQ(dialog->windowTitle(), QString::fromStdString(forty));
}

TEST_F(ConnectionStatusDlgTest, NamesFromOutsideAreShownAsPlainText) {
    // The flags are 0, so the number appears just as the phonebook has it, without an area code.
    access_->SetPhonebook("<b>ISP</b>", {"", "<i>1</i>", 0});
    Dial(11, "<b>ISP</b>", "<u>modem</u>");
    auto dialog = Open();
    auto* label = dialog->findChild<QLabel*>(QString::fromUtf8(names::kPhoneNumber));
    ASSERT_NE(label, nullptr);
    // A label left to detect the format by itself would render the tags. Plain text displays an
    // entry name or number exactly as it came from outside.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "<i>1</i>");
    EXPECT_EQ(dialog->windowTitle(), "<b>ISP</b>");
}

TEST_F(ConnectionStatusDlgTest, SavesAPictureOfAPricedCallUnderACostLimit) {
    // Money and time follow the British locale within this test only; the guards put the C locale
    // back when it ends.
    LocaleGuard money(LC_MONETARY, "en_GB.UTF-8");
    LocaleGuard time(LC_TIME, "en_GB.UTF-8");
    SetPhoneEntryCallType(Store(), "Brackwater Online", "Local Call");
    // Peak is left out of the limit, so the picture taken during Peak time has a priced call whose
    // rate doesn't count.
    SetLimit("Local Call", kCostLimit, BandBit(RateBand::OffPeak) | BandBit(RateBand::Weekend),
             12.5f, 1);
    SetLimitTotals("Local Call", 3.2f, TimeSpan{});
    access_->SetPhonebook("Brackwater Online", {"01632", "960123", kUseCountryAndAreaCodes});
    Dial(11, "Brackwater Online");
    Dial(22, "Work VPN");
    auto dialog = Open();
    clock_.advanceSeconds(47 * 60 + 12);
    Heartbeat();

    // The call has lasted 47 minutes and 12 seconds: 47.2 minutes at 0.03 make 1.416, shown as
    // 1.42. The escape for the pound sign takes exactly four digits, so the 1 after it belongs to
    // the amount.
    EXPECT_EQ(Text(*dialog, names::kEstimatedCost), QString::fromUtf8("\u00A31.42"));
    // Controls need names for screen readers; the two checks below sample a button and a value.
    ExpectEveryControlNamed(*dialog);
    EXPECT_EQ(Button(*dialog, names::kPrevious)->accessibleName(), "Previous");
    EXPECT_EQ(Control(*dialog, names::kDuration)->accessibleName(), "Duration");
    GrabPng(*dialog, "connection_status_dialog");
}

} // namespace
} // namespace tollwick

namespace tollwick {
namespace {

// Uses the same C locale as the tests above, since the projection's times and weekday names are
// compared as text.
class StatusProjectionTest : public test::UiFixture {
protected:
    LocaleGuard timeLocale_{LC_TIME, "C"};
    LocaleGuard moneyLocale_{LC_MONETARY, "C"};
};

// Two calls at Peak from 10:00 (0.03 a minute each) would pass a cost limit
// of 30.00 at 18:20 at the present rate; Off-Peak's 0.02 from 18:00 puts it
// at 18:30. The line sits in the Summary box's free space, under the limit.
TEST_F(StatusProjectionTest, ShowsWhenTheLimitIsPassedWithEveryCallCounted) {
    SetPhoneEntryCallType(Store(), "Home ISP", "Local Call");
    SetPhoneEntryCallType(Store(), "Work ISP", "Local Call");
    SetLimit("Local Call", kCostLimit, 0xF, 30.0f, 1);
    FoundUp(11, "Home ISP");
    FoundUp(12, "Work ISP");
    auto dialog = std::make_unique<CConnectionStatusDlg>(*app_);
    dialog->show();
    QCoreApplication::processEvents();
    // The projection must be there as soon as the dialog opens, before any heartbeat.
    ASSERT_TRUE(Shown(*dialog, status_controls::kLimitProjection));
    Heartbeat();
    const QString text = Text(*dialog, status_controls::kLimitProjection);
    // By 18:00 the two calls have used 480 minutes at 0.06, or 28.80. The 1.20 left lasts 30
    // minutes at 0.04. The last digit of the seconds is left open for rounding.
    EXPECT_TRUE(text.startsWith("Limit reached at 18:30 (in 8:30:0")) << text.toStdString();

    auto* projection = Control<QLabel>(*dialog, status_controls::kLimitProjection);
    // The projection must not cover the limit above it or the best-time note, which these calls
    // show because they were found already connected.
    for (const char* other : {status_controls::kLimitValue, status_controls::kBestTimeNote})
        EXPECT_FALSE(projection->geometry().intersects(Control<QLabel>(*dialog, other)->geometry()))
            << other;

    // Only Weekend counts: 0.01 a minute each from Saturday 00:00.
    SetLimit("Local Call", kCostLimit, BandBit(RateBand::Weekend), 30.0f, 1);
    Heartbeat();
    EXPECT_EQ(Text(*dialog, status_controls::kLimitProjection),
              "Limit reached at Sun 20 Dec 01:00 (in 135:00:01)");
    // Now 250 weekend hours would be needed, but the two weekends left in December have only 96,
    // so the period ends first.
    SetLimit("Local Call", kCostLimit, BandBit(RateBand::Weekend), 300.0f, 1);
    Heartbeat();
    EXPECT_EQ(Text(*dialog, status_controls::kLimitProjection), "Limit not reached this month");
    GrabPng(*dialog, QStringLiteral("status-projection"));
    // The second picture repeats the dialog in dark colours, where text drawn in a fixed colour
    // would stand out.
    dialog->setPalette(test::DarkPalette());
    GrabPng(*dialog, QStringLiteral("status-projection-dark"));
}

} // namespace
} // namespace tollwick
