// The main window over a started application: the scripted remote-access
// backend, temporary XDG folders, a set clock and answered message boxes.

#include <gtest/gtest.h>

#include <map>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "costing/rate_schedule.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "monitor/connection_monitor.h"
#include "platform/duration.h"
#include "store/general_settings.h"
#include "support/ui_fixture.h"
#include "support/widget_image.h"
#include "ui/main_window/system_tray.h"
#include "ui/main_window/tollwick_dlg.h"
#include "ui/main_window/tray_tip.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_units.h"

namespace tollwick {
namespace {

namespace names = main_controls;

class MainWindowTest : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        InitialiseMainWindow(); // the start-up purge asks nothing on an empty log
    }
    // Connections come and go through the heartbeat.
    void Poll() override { Heartbeat(); }

    CColourButton* Button(const char* name) { return Control<CColourButton>(name); }
    QString StatusText() { return Button(names::kStatus)->text(); }

    std::vector<MessageBoxRequest> Warnings() const {
        std::vector<MessageBoxRequest> result;
        for (const auto& box : Boxes())
            if (box.caption == "Oh dear") result.push_back(box);
        return result;
    }
};

TEST_F(MainWindowTest, StartsHiddenWithEveryControlAtItsDesignPlace) {
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(window_->windowTitle(), "Tollwick");
    const DialogBaseUnits units = DialogBaseUnitsOf(window_->font());
    EXPECT_EQ(window_->size(), DialogSizeToPixels(373, 181, units));

    struct Design {
        const char* name;
        const char* text;
        QRect rect;
        bool enabled;
    };
    const Design designs[] = {
        {names::kSettings, "Settings", {148, 5, 70, 30}, true},
        {names::kCostings, "Costings", {248, 20, 70, 30}, true},
        {names::kOtherCallTypes, "Other\nCall Types", {53, 20, 70, 30}, true},
        {names::kPhoneEntries, "Phone Entries", {5, 62, 70, 30}, true},
        {names::kStatus, "Status\n(unavailable)", {295, 62, 70, 30}, true},
        {names::kPhoneLines, "Phone Lines", {40, 104, 70, 30}, true},
        {names::kReports, "Reports", {270, 103, 70, 30}, true},
        {names::kAbout, "About", {128, 125, 60, 20}, true},
        {names::kHelp, "Help", {198, 125, 60, 20}, true},
        {names::kOk, "OK", {106, 155, 60, 20}, true},
        {names::kExit, "Exit", {211, 155, 60, 20}, true},
    };
    for (const Design& d : designs) {
        CColourButton* button = Button(d.name);
        ASSERT_NE(button, nullptr) << d.name;
        EXPECT_EQ(button->text(), d.text) << d.name;
        EXPECT_EQ(button->geometry(), DialogRectToPixels(d.rect, units)) << d.name;
        EXPECT_EQ(button->isEnabled(), d.enabled) << d.name;
        EXPECT_EQ(button->shape(), CColourButton::EllipseArc) << d.name;
        EXPECT_EQ(button->appPalette(), &GetAppPalette()) << d.name;
        EXPECT_TRUE(GetAppPalette().contains(button->faceColour())) << d.name;
    }
    EXPECT_TRUE(Button(names::kOk)->isDefault());
    auto* messages = Control<QLabel>(names::kMessages);
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->text(), "Messages:\n(NONE)");
    EXPECT_EQ(messages->geometry(), DialogRectToPixels(103, 60, 170, 41, units));
    EXPECT_EQ(window_->Tray().TooltipText(), "Tollwick (BT)");

    ExpectEveryControlNamed(*window_);
    EXPECT_EQ(Button(names::kOtherCallTypes)->accessibleName(), "Other Call Types");
    EXPECT_EQ(Button(names::kStatus)->accessibleName(), "Status");
    EXPECT_EQ(messages->accessibleName(), "Messages:");

    window_->show();
    GrabPng(*window_, QStringLiteral("main_window"));
}

TEST_F(MainWindowTest, TheStartUpWindowMakesItsControlsWhenFirstShown) {
    const auto layout = [](const QWidget& window) {
        std::map<QString, std::pair<QRect, QString>> controls;
        for (const QPushButton* button : window.findChildren<QPushButton*>())
            controls[button->objectName()] = {button->geometry(), button->text()};
        for (const QLabel* label : window.findChildren<QLabel*>())
            controls[label->objectName()] = {label->geometry(), label->text()};
        return controls;
    };
    InitialiseMainWindow();
    const auto whole = layout(*window_);
    const QSize size = window_->size();
    window_.reset();

    CTollwickDlg later(*app_, nullptr, CTollwickDlg::Controls::WhenShown);
    app_->SetMainWindow(&later);
    EXPECT_FALSE(later.Tray().IsEnabled());
    later.Initialise();
    EXPECT_TRUE(later.Tray().IsEnabled());
    // Hidden in the tray: its frame and size as before, no controls yet.
    EXPECT_FALSE(later.isVisible());
    EXPECT_EQ(later.size(), size);
    EXPECT_TRUE(later.findChildren<QPushButton*>().isEmpty());
    EXPECT_TRUE(later.findChildren<QLabel*>().isEmpty());

    // What it was told meanwhile shows once it is opened: here by the first
    // unregistered number of a call, which brings the window up.
    later.ShowNotice(QStringLiteral("A call was logged."));
    access_->Add(1, "Home", remote_state::kConnectDevice);
    later.OnTimerTick();
    access_->SetState(1, remote_state::kConnected);
    later.OnTimerTick();
    ASSERT_TRUE(later.isVisible());
    auto expected = whole;
    expected[names::kStatus].second = "Status";
    expected[names::kMessages].second = later.MessagesText();
    EXPECT_EQ(layout(later), expected);
    EXPECT_TRUE(later.MessagesText().startsWith(main_texts::kMessagesNewEntries));
    EXPECT_TRUE(later.MessagesText().endsWith("\nA call was logged."));
    EXPECT_EQ(later.focusWidget(), later.findChild<QPushButton*>(names::kOk));
    access_->Vanish(1);
    later.OnTimerTick();
}

TEST_F(MainWindowTest, StatusWithoutAConnectionSaysSoAndOpensNothing) {
    QTest::mouseClick(Button(names::kStatus), Qt::LeftButton);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, "There are no connections to view at this time");
    EXPECT_EQ(boxes_.Shown()[0].caption, "Show status dialogue");
    EXPECT_EQ(boxes_.Shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(window_->OpenDialog(), nullptr);
}

TEST_F(MainWindowTest, ConnectionsUpdateTipStatusAndUnregisteredMessage) {
    Dial(1, "Home");
    EXPECT_EQ(StatusText(), "Status");
    EXPECT_EQ(window_->Tray().TooltipText(), "Tollwick (BT): 1 connection");
    EXPECT_EQ(window_->MessagesText(),
              "Messages:\nYou have new phone numbers which need registering!\n"
              "Click 'Phone Entries' to register them.");
    EXPECT_TRUE(window_->isVisible()) << "the first unregistered entry brings the window up";

    window_->HideToTray();
    Dial(2, "Cafe");
    EXPECT_FALSE(window_->isVisible()) << "a second one, while the first is listed, does not";
    Dial(3, "Home");
    EXPECT_EQ(window_->Tray().TooltipText(), "Tollwick (BT): 3 connections");
    EXPECT_EQ(app_->GetUnregisteredEntries().size(), 2u);

    for (RemoteHandle h : {1u, 2u, 3u}) HangUp(h);
    EXPECT_EQ(StatusText(), "Status\n(unavailable)");
    EXPECT_EQ(window_->Tray().TooltipText(), "Tollwick (BT)");
    ASSERT_TRUE(WaitFor([&] { return LoggedCalls().size() == 3; }));
    EXPECT_EQ(LoggedCalls()[0].cost, 0.0f);
}

// Idle ticks price nothing; a call that comes up after them is timed from
// the tick that found it and priced from then on.
TEST_F(MainWindowTest, ACallAfterIdleHeartbeatsIsTimedFromItsStart) {
    SetPhoneEntryCallType(app_->GetStore(), "Work", "Local Call");
    for (int tick = 0; tick < 3; ++tick) {
        Heartbeat();
        clock_.advanceSeconds(60);
    }
    access_->Add(4, "Work", remote_state::kConnected);
    Heartbeat(); // found; active at the next tick
    clock_.advanceSeconds(1);
    const Instant start = clock_.moment().instant;
    Heartbeat();
    const ActiveConnection* call = Monitor().FindConnection(4);
    ASSERT_NE(call, nullptr);
    ASSERT_TRUE(call->startInstant);
    EXPECT_EQ(call->startInstant->seconds, start.seconds);
    const float first = call->callCost;
    clock_.advanceSeconds(600);
    Heartbeat();
    EXPECT_GT(call->callCost, first);
}

TEST_F(MainWindowTest, CostLimitWarnsOnceAndYesHangsUp) {
    SetPhoneEntryCallType(app_->GetStore(), "Work", "Local Call");
    SetLimit("Local Call", kCostLimit, 15, 0.0f, 1);
    PresetAnswers({MessageAnswer::Yes});
    window_->HideToTray();
    Dial(7, "Work");
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "The 0.00 cost limit for entry Work has been exceeded!");
    EXPECT_EQ(warnings[0].icon, MessageIcon::Question);
    EXPECT_EQ(warnings[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(access_->hangUps, (std::vector<RemoteHandle>{7}));
    Poll();
    Poll();
    EXPECT_EQ(Warnings().size(), 1u) << "one warning per slot occupancy";
    EXPECT_GT(app_->GetMonitor().FindConnection(7)->callCost, 0.0f);

    clock_.advanceSeconds(60);
    HangUp(7);
    ASSERT_TRUE(WaitFor([&] { return LoggedCalls().size() == 1; }));
    const CallRecord call = LoggedCalls()[0];
    EXPECT_EQ(call.callType, "Local Call");
    EXPECT_GT(call.cost, 0.0f);
    const std::string total =
        app_->GetStore().readString(ScheduleSection("PhoneLine1", "Local Call"), "TotalCost", "");
    EXPECT_GT(std::stof(total), 0.0f) << total;
}

TEST_F(MainWindowTest, HoursLimitWarningGivesWholeHoursAndNoMeansNoMore) {
    SetPhoneEntryCallType(app_->GetStore(), "Work", "Local Call");
    SetLimit("Local Call", kHoursLimit, 15, 0.0f, 10);
    SetLimitTotals("Local Call", 0.0f, TimeSpan::fromParts(0, 9, 59, 30));
    PresetAnswers({MessageAnswer::No});
    Dial(5, "Work");
    EXPECT_TRUE(Warnings().empty()) << "9:59:30 so far is within the limit";
    clock_.advanceSeconds(30);
    Poll();
    EXPECT_TRUE(Warnings().empty()) << "exactly 10 hours does not exceed";
    clock_.advanceSeconds(1);
    Poll();
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0].text,
              "The 10 hours limit for entry Work has been exceeded!  Disconnect now?");
    EXPECT_TRUE(access_->hangUps.empty());
    clock_.advanceSeconds(600);
    Poll();
    EXPECT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(FormatDuration(app_->GetMonitor().FindConnection(5)->periodHours), " 10:10:01");

    // A new connection of the same entry is warned again on its first tick.
    HangUp(5);
    Dial(6, "Work");
    EXPECT_EQ(Warnings().size(), 2u);
}

TEST_F(MainWindowTest, ACallEndingWhileAWarningIsUpIsLoggedWithTheWarningStillUp) {
    SetPhoneEntryCallType(app_->GetStore(), "Work", "Local Call");
    SetLimit("Local Call", kCostLimit, 15, 0.0f, 1);
    Dial(1, "Home");
    std::size_t loggedDuringWarning = 99;
    boxes_.SetResponder([&](const MessageBoxRequest& box) {
        if (box.caption != "Oh dear") return DefaultAnswer(box.buttons);
        // Ticks go on inside the box: Home ends meanwhile and is logged.
        HangUp(1);
        WaitFor([&] { return !LoggedCalls().empty(); });
        loggedDuringWarning = LoggedCalls().size();
        return MessageAnswer::No;
    });
    Dial(2, "Work");
    EXPECT_EQ(loggedDuringWarning, 1u);
    ASSERT_TRUE(WaitFor([&] { return LoggedCalls().size() == 1; }));
    EXPECT_EQ(LoggedCalls()[0].entryName, "Home");
    EXPECT_EQ(Warnings().size(), 1u);
}

// Everything here comes from the heartbeat's own timer, as in the program:
// while the first warning waits, ticks go on polling, pricing and warning.
TEST_F(MainWindowTest, TheHeartbeatGoesOnWhileAWarningWaits) {
    for (const char* entry : {"Work", "Work2"})
        SetPhoneEntryCallType(app_->GetStore(), entry, "Local Call");
    SetLimit("Local Call", kCostLimit, 15, 0.0f, 1);
    window_->HeartbeatTimer().setInterval(10);
    auto tracked = [&](std::size_t n) {
        return WaitFor([&] { return app_->GetMonitor().GetTableSize() >= n; });
    };
    auto active = [&](int n) {
        return WaitFor([&] { return app_->GetMonitor().GetActiveCount() == n; });
    };
    auto logged = [&](std::size_t n) { return WaitFor([&] { return LoggedCalls().size() == n; }); };
    DateTime firstEnded, thirdStarted;
    bool insideOk = false;
    boxes_.SetResponder([&](const MessageBoxRequest& box) {
        if (box.caption != "Oh dear" || Warnings().size() > 1) return MessageAnswer::No;
        // A second call over the limit gets its own warning.
        access_->Add(2, "Work2", remote_state::kConnectDevice);
        if (!tracked(2)) return MessageAnswer::No;
        access_->SetState(2, remote_state::kConnected);
        if (!WaitFor([&] { return Warnings().size() == 2; })) return MessageAnswer::No;
        // A third call dialled and hung up after 30 s.
        access_->Add(3, "Home", remote_state::kConnectDevice);
        if (!tracked(3)) return MessageAnswer::No;
        access_->SetState(3, remote_state::kConnected);
        if (!active(3)) return MessageAnswer::No;
        thirdStarted = app_->GetMonitor().FindConnection(3)->startTime;
        clock_.advanceSeconds(30);
        access_->Vanish(3);
        if (!logged(1)) return MessageAnswer::No;
        // The first call ends; the answer comes much later.
        clock_.advanceSeconds(5);
        firstEnded = clock_.now();
        access_->Vanish(1);
        if (!logged(2)) return MessageAnswer::No;
        clock_.advanceSeconds(100);
        insideOk = true;
        return MessageAnswer::No;
    });
    access_->Add(1, "Work", remote_state::kConnectDevice);
    ASSERT_TRUE(tracked(1));
    access_->SetState(1, remote_state::kConnected);
    ASSERT_TRUE(WaitFor([&] { return LoggedCalls().size() == 2; }, 5000));
    EXPECT_TRUE(insideOk);
    ASSERT_EQ(Warnings().size(), 2u);
    EXPECT_EQ(Warnings()[1].text, "The 0.00 cost limit for entry Work2 has been exceeded!");
    const std::vector<CallRecord> calls = LoggedCalls();
    EXPECT_EQ(calls[0].entryName, "Home");
    EXPECT_EQ(calls[0].startTime, thirdStarted);
    EXPECT_EQ((calls[0].endTime - calls[0].startTime).totalSecondsRounded(), 30);
    EXPECT_EQ(calls[1].entryName, "Work");
    EXPECT_EQ(calls[1].endTime, firstEnded);
    EXPECT_TRUE(access_->hangUps.empty());
}

TEST_F(MainWindowTest, ACallEndingJustBeforeExitIsLoggedAtShutdown) {
    Dial(1, "Home");
    HangUp(1);
    EXPECT_TRUE(LoggedCalls().empty());
    window_->reject(); // Esc
    EXPECT_TRUE(window_->IsEnded());
    window_.reset();
    EXPECT_EQ(LoggedCalls().size(), 1u);
}

TEST_F(MainWindowTest, EscCloseBoxOkAndMinimise) {
    Dial(1, "Home");
    boxes_.ClearShown();

    window_->show();
    QTest::mouseClick(Button(names::kOk), Qt::LeftButton);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->IsEnded());

    window_->show();
    window_->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(WaitFor([&] { return !window_->isVisible(); }));
    EXPECT_FALSE(window_->IsEnded());

    window_->show();
    window_->close(); // the close box
    EXPECT_TRUE(window_->IsEnded());
    EXPECT_TRUE(boxes_.Shown().empty()) << "no question even with a connection up";
}

TEST_F(MainWindowTest, EscEndsAtOnce) {
    Dial(1, "Home");
    boxes_.ClearShown();
    window_->show();
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_TRUE(window_->IsEnded());
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(MainWindowTest, ExitAsksWithConnectionsUpAndClosesAnOpenDialog) {
    Dial(1, "Home");
    Dial(2, "Cafe");
    window_->HideToTray();
    boxes_.ClearShown();
    PresetAnswers({MessageAnswer::No, MessageAnswer::Yes});

    QTest::mouseClick(Button(names::kExit), Qt::LeftButton);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text,
              "There are active connections!  Are you sure you want to exit?");
    EXPECT_EQ(boxes_.Shown()[0].caption, "Exit Tollwick");
    EXPECT_FALSE(window_->IsEnded());
    EXPECT_TRUE(window_->isVisible());

    // Yes from the tray menu while a child dialog runs: the dialog closes first.
    QDialog child(window_.get());
    bool childOpen = false;
    QTimer::singleShot(0, [&] {
        childOpen = child.isVisible();
        window_->ExitTollwick();
    });
    window_->RunChildDialog(child);
    EXPECT_TRUE(childOpen);
    EXPECT_FALSE(child.isVisible());
    EXPECT_EQ(child.result(), QDialog::Rejected);
    EXPECT_TRUE(window_->IsEnded());
    EXPECT_EQ(window_->OpenDialog(), nullptr);
}

TEST_F(MainWindowTest, TrayClicksAndMenu) {
    window_->OnTrayMouseEvent(CSystemTray::MouseEvent::LeftClick);
    EXPECT_FALSE(window_->isVisible());
    window_->OnTrayMouseEvent(CSystemTray::MouseEvent::LeftDoubleClick);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->ShownFromTray());

    std::unique_ptr<QMenu> menu(window_->BuildTrayMenu());
    ASSERT_EQ(menu->actions().size(), 2);
    QAction* open = menu->actions()[0];
    QAction* exit = menu->actions()[1];
    EXPECT_EQ(open->text(), "Open &Tollwick");
    EXPECT_EQ(menu->defaultAction(), open);
    EXPECT_TRUE(open->font().bold());
    EXPECT_EQ(exit->text(), "E&xit Tollwick");
    EXPECT_TRUE(exit->isEnabled());

    // While a box of the service waits, Exit is greyed and Open still works.
    bool exitEnabledDuringBox = true, openEnabledDuringBox = false;
    boxes_.SetResponder([&](const MessageBoxRequest& box) {
        std::unique_ptr<QMenu> during(window_->BuildTrayMenu());
        openEnabledDuringBox = during->actions()[0]->isEnabled();
        exitEnabledDuringBox = during->actions()[1]->isEnabled();
        return DefaultAnswer(box.buttons);
    });
    ShowMessageBox(window_.get(), "warning", "Oh dear", MessageIcon::Question,
                   MessageButtons::YesNo);
    EXPECT_FALSE(exitEnabledDuringBox);
    EXPECT_TRUE(openEnabledDuringBox);
}

// A StatusNotifierItem host sends one activation, never a double click, and
// shows the menu the icon exports; an XEmbed tray sends clicks.
TEST_F(MainWindowTest, UnderAStatusNotifierHostActivationOpensAndTheMenuIsExported) {
    struct Case {
        const char* name;
        int statusNotifier;
        QSystemTrayIcon::ActivationReason reason;
        bool opens;
    };
    const Case cases[] = {
        {"xembed: single click", 0, QSystemTrayIcon::Trigger, false},
        {"xembed: double click", 0, QSystemTrayIcon::DoubleClick, true},
        {"host: context request", 1, QSystemTrayIcon::Context, false},
        {"host: activation", 1, QSystemTrayIcon::Trigger, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemTray::SetStatusNotifierForTesting(c.statusNotifier);
        window_ = std::make_unique<CTollwickDlg>(*app_);
        app_->SetMainWindow(window_.get());
        InitialiseMainWindow();
        ASSERT_TRUE(window_->Tray().IsEnabled());
        EXPECT_EQ(window_->Tray().UsesStatusNotifier(), c.statusNotifier == 1);
        QSystemTrayIcon* icon = window_->Tray().Icon();
        EXPECT_EQ(icon->contextMenu() != nullptr, c.statusNotifier == 1);
        // The context request would open a menu of our own under XEmbed only.
        if (c.reason != QSystemTrayIcon::Context || c.statusNotifier == 1) {
            Q_EMIT icon->activated(c.reason);
            QCoreApplication::processEvents();
            EXPECT_EQ(window_->isVisible(), c.opens);
        }
        window_->HideToTray();
    }

    // The exported menu of the last (host) case: Open opens; Exit is greyed
    // while a box waits.
    QMenu* menu = window_->Tray().Icon()->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Open &Tollwick");
    EXPECT_EQ(menu->actions()[1]->text(), "E&xit Tollwick");
    menu->actions()[0]->trigger();
    EXPECT_TRUE(window_->isVisible());
    bool exitEnabledDuringBox = true;
    boxes_.SetResponder([&](const MessageBoxRequest& box) {
        Heartbeat();
        exitEnabledDuringBox = menu->actions()[1]->isEnabled();
        return DefaultAnswer(box.buttons);
    });
    ShowMessageBox(window_.get(), "warning", "Oh dear", MessageIcon::Question,
                   MessageButtons::YesNo);
    EXPECT_FALSE(exitEnabledDuringBox);
    Heartbeat();
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    CSystemTray::SetStatusNotifierForTesting(-1);
}

// Clicks the middle of a widget the way the window system does, so that a
// window blocked by a modal one does not get it.
void ClickThroughItsWindow(QWidget& widget) {
    QWindow* window = widget.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      widget.mapTo(widget.window(), widget.rect().center()));
}

TEST_F(MainWindowTest, TheTrayStillTakesClicksWhileAChildDialogRuns) {
    // On X11 desktops the tray icon is a window of Tollwick's own; this one
    // stands in for it.
    QPushButton trayWindow(QStringLiteral("tray"));
    trayWindow.show();
    int trayClicks = 0;
    QObject::connect(&trayWindow, &QPushButton::clicked, [&] { ++trayClicks; });
    window_->OpenMainWindow();

    QDialog child(window_.get());
    QTimer::singleShot(0, [&] {
        ClickThroughItsWindow(trayWindow);
        ClickThroughItsWindow(*Button(names::kOk)); // blocked: would hide the window
        child.reject();
    });
    window_->RunChildDialog(child);
    EXPECT_EQ(trayClicks, 1);
    EXPECT_TRUE(window_->isVisible()) << "the main window is disabled while its child runs";
}

TEST_F(MainWindowTest, ActivatedUnderAChildDialogItHandsTheKeyboardToIt) {
    // The tray or the window manager may activate the window while a box or
    // dialog runs over it; keys must still reach that one.
    window_->OpenMainWindow();
    QDialog child(window_.get());
    QWidget* activeAfter = nullptr;
    QTimer::singleShot(0, [&] {
        window_->activateWindow();
        WaitFor([&] { return QApplication::activeWindow() == &child; }, 500);
        activeAfter = QApplication::activeWindow();
        child.reject();
    });
    window_->RunChildDialog(child);
    EXPECT_EQ(activeAfter, &child);
}

TEST_F(MainWindowTest, WithoutATrayItIsShownAndTheTrayIsWatchedForAllTheTime) {
    window_.reset();
    CSystemTray::SetAvailabilityForTesting(0);
    window_ = std::make_unique<CTollwickDlg>(*app_);
    app_->SetMainWindow(window_.get());
    window_->SetTrayRetry(2, 10);
    window_->Initialise();
    EXPECT_FALSE(window_->isVisible());
    ASSERT_TRUE(WaitFor([&] { return window_->isVisible(); }));
    EXPECT_FALSE(window_->Tray().IsEnabled());

    // With no tray to come back from, OK and minimise minimise normally.
    QTest::mouseClick(Control(names::kOk), Qt::LeftButton);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->isMinimized());
    window_->OpenMainWindow();
    EXPECT_FALSE(window_->isMinimized());
    window_->setWindowState(Qt::WindowMinimized);
    WaitFor([] { return false; }, 100);
    EXPECT_TRUE(window_->isVisible());

    // A tray that comes long after gets the icon; then OK hides in it again.
    WaitFor([] { return false; }, 100);
    CSystemTray::SetAvailabilityForTesting(1);
    ASSERT_TRUE(WaitFor([&] { return window_->Tray().IsEnabled(); }));
    window_->OpenMainWindow();
    QTest::mouseClick(Control(names::kOk), Qt::LeftButton);
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindowTest, AShowRightAfterAMinimiseKeepsTheWindowShown) {
    InitialiseMainWindow();
    window_->OpenMainWindow();
    // Minimised (into the tray), and a new unregistered entry shows it at once.
    window_->setWindowState(Qt::WindowMinimized);
    window_->OpenMainWindow();
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->isMinimized());

    // Left alone, a minimised window goes into the tray.
    window_->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(WaitFor([&] { return !window_->isVisible(); }));
    EXPECT_FALSE(window_->isMinimized());
}

TEST_F(MainWindowTest, ATrayThatGoesAwayAndComesBackGetsTheIconAgain) {
    InitialiseMainWindow();
    ASSERT_TRUE(window_->Tray().IsInTray());
    window_->OpenMainWindow();

    // The panel crashed: OK minimises, so that Tollwick stays reachable.
    // While the icon is in the tray, only every kTrayLookTicks-th tick looks.
    CSystemTray::SetAvailabilityForTesting(0);
    for (int tick = 1; tick < CTollwickDlg::kTrayLookTicks; ++tick) Heartbeat();
    Heartbeat();
    QTest::mouseClick(Control(names::kOk), Qt::LeftButton);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->isMinimized());

    // Back again: a new icon in it; OK hides the window there.
    CSystemTray::SetAvailabilityForTesting(1);
    Heartbeat();
    EXPECT_TRUE(window_->Tray().IsInTray());
    ASSERT_NE(window_->Tray().Icon(), nullptr);
    EXPECT_TRUE(window_->Tray().Icon()->isVisible());
    window_->OpenMainWindow();
    EXPECT_FALSE(window_->isMinimized());
    QTest::mouseClick(Control(names::kOk), Qt::LeftButton);
    EXPECT_FALSE(window_->isVisible());

    // Gone while the window is in it: shown after as long as at a start
    // without a tray, counted from the tick that found it gone.
    CSystemTray::SetAvailabilityForTesting(0);
    for (int tick = 1; tick < CTollwickDlg::kTrayLookTicks; ++tick) Heartbeat();
    for (int tick = 1; tick < CTollwickDlg::kTrayLostShowTicks; ++tick) Heartbeat();
    EXPECT_FALSE(window_->isVisible());
    Heartbeat();
    EXPECT_TRUE(window_->isVisible());
    CSystemTray::SetAvailabilityForTesting(1);
}

TEST_F(MainWindowTest, EnterPressesTheFocusedButtonElseOk) {
    window_->OpenMainWindow();
    // The keyboard starts on OK: Enter hides the window.
    EXPECT_EQ(window_->focusWidget(), Control(names::kOk));
    QTest::keyClick(window_.get(), Qt::Key_Return);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->IsEnded());
    // On Exit, Enter presses Exit (no connection up: no question).
    window_->OpenMainWindow();
    QTest::keyClick(Control(names::kExit), Qt::Key_Return);
    EXPECT_TRUE(window_->IsEnded());
}

TEST(TrayTipTest, NamesTheLineAndCountsConnections) {
    struct Case {
        std::string line;
        int count;
        std::string expected;
    };
    const std::string seventy(70, 'L');
    const Case cases[] = {
        {"BT", 0, "Tollwick (BT)"},
        {"BT", 1, "Tollwick (BT): 1 connection"},
        {"BT", 2, "Tollwick (BT): 2 connections"},
        {"BT", 3, "Tollwick (BT): 3 connections"},
        {seventy, 0, ("Tollwick (" + seventy).substr(0, 63)},
    };
    for (const Case& c : cases) EXPECT_EQ(TrayTipText(c.line, c.count), c.expected);
    EXPECT_EQ(TrayTipText(seventy, 5).size(), kMaxTrayTipLength);
    // A multi-byte character is kept whole.
    const std::string accents = "Tollwick (" + std::string(50, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9";
    EXPECT_EQ(CutTrayTip(accents),
              "Tollwick (" + std::string(50, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(CutTrayTip(accents + "\xC3\xA9"), accents);
}

} // namespace
} // namespace tollwick

namespace tollwick {
namespace {

class TrayTipLimitTest : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        InitialiseMainWindow();
    }
    void Poll() override { Heartbeat(); }
};

// The tip names the first limit the calls up now pass; the early warning
// never opens a box.
TEST_F(TrayTipLimitTest, TheTipSaysWhenTheLimitIsPassed) {
    SetPhoneEntryCallType(Store(), "Home", "Local Call");
    SetLimit("Local Call", kCostLimit, 0xF, 3.0f, 1); // 100 minutes at Peak's 0.03
    Store().writeInt(kSettingsSection, "WarnPercent", 50);
    Dial(1, "Home");
    Heartbeat();
    EXPECT_EQ(window_->Tray().TooltipText(), "Tollwick (BT): 1 connection, limit at 11:40");
    clock_.advanceSeconds(55 * 60); // past half the limit
    Heartbeat();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Store().readString("PhoneLine1\\Costings\\Local Call", "EarlyWarningPeriod", ""),
              "2026-12-01");
    clock_.advanceSeconds(50 * 60);
    Heartbeat();
    EXPECT_EQ(window_->Tray().TooltipText(), "Tollwick (BT): 1 connection, limit passed");
    HangUp(1);
    EXPECT_EQ(window_->Tray().TooltipText(), "Tollwick (BT)");
    EXPECT_EQ(TrayTipText("BT", 0, "limit passed"), "Tollwick (BT)");
}

// The early warning's share is of the period's total with every call of
// the type up now: two calls at Peak's 0.03 a minute pass half of 10.00
// after 84 minutes, each alone only after 167.
TEST_F(TrayTipLimitTest, TheEarlyWarningCountsEveryCallUp) {
    SetPhoneEntryCallType(Store(), "Home", "Local Call");
    SetPhoneEntryCallType(Store(), "Work", "Local Call");
    SetLimit("Local Call", kCostLimit, 0xF, 10.0f, 1);
    Store().writeInt(kSettingsSection, "WarnPercent", 50);
    Dial(1, "Home");
    Dial(2, "Work");
    const auto warned = [this] {
        return Store().readString("PhoneLine1\\Costings\\Local Call", "EarlyWarningPeriod", "");
    };
    clock_.advanceSeconds(80 * 60);
    Heartbeat();
    EXPECT_EQ(warned(), "");
    clock_.advanceSeconds(5 * 60);
    Heartbeat();
    EXPECT_EQ(warned(), "2026-12-01");
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
} // namespace tollwick
