/*
 * Shows one active connection at a time, with its device, duration, cost and limit, and lets the
 * user step to the others the monitor holds. ShowConnection() copies a connection into shown_,
 * prices it and fills texts_; RefreshStatus() later renews the figures that change, and both hand
 * over to UpdateData(), which moves the texts into the labels. While open, the dialog is
 * registered with the application object, and done() takes it out again. busy_ is raised while a
 * connection is being changed or a message about it is up. Escape and the close box step to the
 * previous connection instead of closing.
 */
#include "ui/connection_status_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QShowEvent>
#include <QStyle>
#include <QVariant>

#include <algorithm>

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "costing/currency.h"
#include "costing/rate_band.h"
#include "costing/rate_schedule.h"
#include "costing/running_call.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "monitor/connection_monitor.h"
#include "platform/clock.h"
#include "platform/duration.h"
#include "store/config_store.h"
#include "ui/colour_button.h"
#include "ui/connection_status_texts.h"
#include "ui/dialog_units.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares the resource's initialising
// function, which lives at global scope; used inside tollwick it would name a function that does
// not exist.
static void initStatusResources() { Q_INIT_RESOURCE(tollwick); }

namespace tollwick {

namespace {

constexpr const char* kNotAvailable = "Not Available";
constexpr const char* kTerminatedCaption = "Connection terminated";
constexpr const char* kTerminatedText = "Connection has been terminated";
constexpr const char* kShowNextQuestion = "Connection has been terminated - show next connection?";
constexpr const char* kNoConnections = "There are no connections available";
constexpr const char* kNextCaption = "Show next active connection?";
constexpr const char* kPreviousCaption = "Show previous connection?";

constexpr Rgb kButtonFace{204, 204, 204};
constexpr Rgb kButtonHighlightStep{51, 51, 51};
constexpr Rgb kButtonShadowStep{51, 51, 51};
constexpr Rgb kButtonText{0, 0, 0};

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// One text per value field, moved into the controls in one step.
struct CConnectionStatusDlg::Texts {
    // These defaults are what the constructor's UpdateData() puts into the labels before any
    // connection is known. ShowConnection() replaces the texts that describe the connection, while
    // periodTotal is written by RefreshStatus() alone.
    std::string caption = "Connection Status";
    std::string deviceName = "Device Name";
    std::string deviceType = "Device Type";
    std::string phoneLine = "Phone Line";
    std::string phoneNumber = "Phone Number";
    std::string callType = "Call Type";
    std::string startTime = "Start Time";
    std::string duration = "Duration";
    std::string costingPeriod = "Costing Period";
    std::string estimatedCost = "Estimated Cost";
    std::string periodTotalLabel = "Estimated total cost this limit period:";
    std::string periodTotal = "Total Cost";
    std::string limitLabel = "Limit:";
    std::string limitValue = "Cost Limit";
};

// The texts and controls must both exist before UpdateData() runs, since it reads the first and
// writes to the second. Choosing a connection waits for the first showEvent().
CConnectionStatusDlg::CConnectionStatusDlg(CConnectionMonitor& monitor, ConfigStore& store,
                                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      monitor_(monitor), store_(store), schedules_(std::make_unique<LoadingScheduleSource>()),
      texts_(std::make_unique<Texts>()) {
    setObjectName(QStringLiteral("connectionStatusDialog"));
    BuildControls();
    UpdateData();
}

// Covers a dialog destroyed without having gone through done(). After done() the registration is
// already gone and this does nothing.
CConnectionStatusDlg::~CConnectionStatusDlg() { Register(false); }

// Lays the controls out by hand in dialog units. The font comes first because the units are
// measured from it, and every rectangle below depends on them.
void CConnectionStatusDlg::BuildControls() {
    setFont(DialogFont());
    const DialogBaseUnits units = DialogBaseUnitsOf(font());
    setFixedSize(DialogSizeToPixels(242, 250, units));

    summaryBox_ = new QGroupBox(QStringLiteral("Summary"), this);
    summaryBox_->setObjectName(QStringLiteral("summaryBox"));
    PlaceInDialogUnits(*summaryBox_, 7, 7, 228, 206, units);

    iconLabel_ = new QLabel(this);
    iconLabel_->setObjectName(QStringLiteral("statusIcon"));
    PlaceInDialogUnits(*iconLabel_, 16, 22, 20, 20, units);
    // Registers the compiled-in resources before the icon path is looked up, which matters when
    // they are linked in from a static library.
    initStatusResources();
    QIcon icon(QStringLiteral(":/tollwick/tollwick.png"));
    // A missing picture falls back to the application's window icon and then to a standard icon of
    // the style.
    if (icon.isNull()) icon = QApplication::windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    iconLabel_->setPixmap(icon.pixmap(iconLabel_->size()));

    // Limits in pixels for FitToText(), so they must be set before the first caption is made. The
    // Summary box spans units 7 to 235, and 9 and 233 keep widened texts two units inside its
    // frame.
    summaryLeft_ = DialogXToPixels(9, units);
    summaryRight_ = DialogXToPixels(233, units);
    // Makes a fixed caption and fits it at once, as its text does not change again. The value
    // fields below start empty and are fitted by UpdateData() instead.
    auto label = [&](const char* text, int x, int y, int w, int h, bool right) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        PlaceInDialogUnits(*l, x, y, w, h, units);
        FitToText(*l);
        return l;
    };
    // A value field: plain text, so that names from outside never render as markup.
    auto field = [&](const char* name, int x, int y, int w, int h) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromUtf8(name));
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        PlaceInDialogUnits(*l, x, y, w, h, units);
        return l;
    };

    label("Device name:", 76, 25, 50, 9, true);
    deviceName_ = field(status_controls::kDeviceName, 128, 25, 100, 19);
    // A long device name wraps within its 19-unit height; FitToText() leaves wrapping labels
    // alone.
    deviceName_->setWordWrap(true);
    label("Device type:", 81, 45, 45, 9, true);
    deviceType_ = field(status_controls::kDeviceType, 128, 45, 99, 9);
    label("Phone line:", 90, 56, 36, 8, false);
    phoneLine_ = field(status_controls::kPhoneLine, 128, 56, 100, 8);
    label("Phone number:", 77, 66, 49, 8, true);
    phoneNumber_ = field(status_controls::kPhoneNumber, 128, 66, 100, 8);
    label("Call type:", 96, 76, 30, 8, true);
    callType_ = field(status_controls::kCallType, 128, 76, 100, 8);
    label("Start time:", 94, 86, 32, 8, true);
    startTime_ = field(status_controls::kStartTime, 128, 86, 100, 8);
    label("Duration:", 96, 96, 30, 8, true);
    duration_ = field(status_controls::kDuration, 128, 96, 100, 8);
    label("Current costing period:", 54, 106, 72, 8, true);
    costingPeriod_ = field(status_controls::kCostingPeriod, 128, 106, 51, 9);
    limitNote_ = field(status_controls::kLimitNote, 128, 116, 101, 8);
    limitNote_->setText(QStringLiteral("(rate not included in cost limit)"));
    label("Estimated total cost this call:", 29, 130, 97, 10, true);
    estimatedCost_ = field(status_controls::kEstimatedCost, 128, 130, 100, 9);
    periodTotalLabel_ = field(status_controls::kPeriodTotalLabel, 12, 140, 114, 10);
    // The alignment decides which way FitToText() widens a label: right-aligned ones grow to the
    // left, so the gap to the value beside them stays.
    periodTotalLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    periodTotal_ = field(status_controls::kPeriodTotal, 128, 140, 42, 8);
    limitLabel_ = field(status_controls::kLimitLabel, 57, 151, 69, 9);
    limitLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    limitValue_ = field(status_controls::kLimitValue, 128, 151, 38, 9);
    bestTimeNote_ = field(status_controls::kBestTimeNote, 19, 190, 202, 18);
    bestTimeNote_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    bestTimeNote_->setWordWrap(true);
    bestTimeNote_->setText(QStringLiteral(
        "Best time possible, because connection was already active when Tollwick was started."));
    // These depend on the connection's limit, on the band in force or on how the call was found.
    // They stay hidden until ShowConnection() has decided.
    for (QLabel* hidden :
         {limitNote_, periodTotalLabel_, periodTotal_, limitLabel_, limitValue_, bestTimeNote_})
        hidden->setVisible(false);

    auto button = [&](const char* name, const char* text, int x) {
        auto* b = new CColourButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        // Without this a focused Previous or Next button would become the default one, and Enter
        // would step instead of pressing OK.
        b->setAutoDefault(false);
        PlaceInDialogUnits(*b, x, 223, 60, 20, units);
        b->SetShape(CColourButton::EllipseArc);
        b->SetPalette(&GetAppPalette());
        b->SetColours(kButtonFace, kButtonHighlightStep, kButtonShadowStep, kButtonText);
        return b;
    };
    previousButton_ = button(status_controls::kPrevious, "&Previous <<", 7);
    okButton_ = button(status_controls::kOk, "&OK", 91);
    nextButton_ = button(status_controls::kNext, "&Next >>", 175);
    okButton_->setDefault(true);
    okButton_->setFocus();

    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(previousButton_, &QPushButton::clicked, this, [this] { OnPrevious(); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { OnNext(); });
}

// Qt sends a show event each time the dialog appears, so the flag limits the set-up to the first
// one. It is raised before the call, so a show event arriving while OnInitDialog() has a message
// up does not start it again.
void CConnectionStatusDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
}

// Starts with the monitor's current connection. If there is none, the user is told and the close
// is queued. The dialog is still registered below in that case, and the queued done() undoes it.
void CConnectionStatusDlg::OnInitDialog() {
    if (!ShowConnection(Which::Current)) {
        ShowMessageBox(this, QString::fromUtf8(kTerminatedText),
                       QString::fromUtf8(kTerminatedCaption), MessageIcon::Information,
                       MessageButtons::Ok);
        // Closed once the opening has ended.
        QMetaObject::invokeMethod(
            this, [this] { done(kNoConnectionResult); }, Qt::QueuedConnection);
    }
    Register(true);
    busy_ = false;
}

// Tells the application object which status dialog is open. Closing clears that pointer only if it
// still names this dialog, so a later dialog that has taken the place keeps it. registered_ makes
// a second Register(false) harmless, as happens when done() is followed by the destructor.
void CConnectionStatusDlg::Register(bool open) {
    CTollwickApp* app = CTollwickApp::Instance();
    if (open) {
        if (app) app->SetStatusDialog(this);
        registered_ = true;
    } else if (registered_) {
        if (app && app->GetStatusDialog() == this) app->SetStatusDialog(nullptr);
        registered_ = false;
    }
}

// accept() and reject() both end in done(), so this one override catches the OK button, the end of
// a connection and the queued close from OnInitDialog().
void CConnectionStatusDlg::done(int result) {
    // No refresh or ended notice reaches a dialog that has closed.
    Register(false);
    QDialog::done(result);
}

// Picks a connection from the monitor and fills the whole dialog from it. Returns 1 on success.
// With no such connection it returns 0 before anything is changed, so the caller's message appears
// over the contents shown so far.
int CConnectionStatusDlg::ShowConnection(Which which) {
    ActiveConnection* entry = nullptr;
    switch (which) {
    case Which::Current: entry = monitor_.GetCurrentConnection(); break;
    case Which::Previous: entry = monitor_.GetPreviousConnection(); break;
    case Which::Next: entry = monitor_.GetNextConnection(); break;
    }
    if (!entry) return 0;

    // Taken as a copy, not kept as a pointer, so the name, handle and start time stay usable after
    // the monitor has dropped its entry.
    shown_ = *entry;
    const DateTime now = Clock::current().now();

    const RunningCallCost priced =
        PriceRunningCall({shown_.entryName, shown_.startTime}, store_, now, *schedules_);
    // The key and limit type are kept for RefreshStatus(). An empty key means the connection has
    // no call type: then no limit applies, and refreshes leave the cost and costing period at "Not
    // Available".
    callTypeKey_ = priced.callTypeKey;
    limitType_ = callTypeKey_.empty() ? kNoLimit : priced.limitType;
    if (callTypeKey_.empty()) {
        texts_->callType = kNotAvailable;
    } else {
        // The limit is shown in its own unit, money or hours. Clearing the text for other types
        // keeps an earlier connection's limit from staying behind in the field.
        switch (limitType_) {
        case kCostLimit: texts_->limitValue = CurrencyText(priced.costLimit); break;
        case kHoursLimit: texts_->limitValue = HoursLimitText(priced.hoursLimitSpan); break;
        default: texts_->limitValue.clear(); break;
        }
        texts_->callType = GetCallTypeDisplayName(store_, callTypeKey_);
    }
    ShowLimitControls(limitType_, priced.bandNowCounted);

    // Both wait for the next RefreshStatus(), although a price has just been worked out. Setting
    // them here also removes the figures of the connection shown before.
    texts_->estimatedCost = kNotAvailable;
    texts_->costingPeriod = kNotAvailable;
    texts_->startTime = DateTimeText(shown_.startTime);
    texts_->phoneNumber = shown_.phoneNumber;
    texts_->deviceName = shown_.deviceName;
    texts_->phoneLine = GetCurrentPhoneLine(store_, true);
    texts_->deviceType = DeviceTypeText(shown_.deviceType);
    texts_->duration = FormatDuration(now - shown_.startTime);
    texts_->caption = StatusCaption(shown_.entryName);
    bestTimeNote_->setVisible(shown_.alreadyConnected != 0);
    UpdateData();
    return 1;
}

// Shows the period total and the limit only for a cost or hours limit. For example, an hours limit
// in a band that does not count towards it shows the four controls and the note; with no limit all
// five are hidden, and their label texts may stay as they were.
void CConnectionStatusDlg::ShowLimitControls(int limitType, bool bandCounted) {
    const bool limited = limitType == kHoursLimit || limitType == kCostLimit;
    if (limited) {
        texts_->periodTotalLabel = PeriodTotalLabelText(limitType);
        texts_->limitLabel = LimitLabelText(limitType);
    }
    for (QLabel* control : {periodTotalLabel_, limitLabel_, periodTotal_, limitValue_})
        control->setVisible(limited);
    // Decided once, from the band in force when the connection is shown.
    limitNote_->setVisible(limited && !bandCounted);
}

// Stepping needs at least two connections: a count of 2 enables both buttons, 1 or 0 disables
// both. The state of Previous also decides what Escape and the close box do, through OnCancel().
void CConnectionStatusDlg::UpdateNavigationButtons() {
    const bool several = monitor_.GetActiveCount() > 1;
    nextButton_->setEnabled(several);
    previousButton_->setEnabled(several);
}

// Renews the figures that change while a call runs: duration, costs and costing period. Once the
// copy is marked as ended the texts stay frozen at their last values, and UpdateData() merely
// shows them again.
void CConnectionStatusDlg::RefreshStatus() {
    // A connection the monitor no longer has keeps its last contents.
    monitor_.CopyConnection(shown_.hConnection, shown_);
    if (shown_.ended == 0) {
        const DateTime now = Clock::current().now();
        texts_->duration = FormatDuration(now - shown_.startTime);
        if (!callTypeKey_.empty()) {
            const RunningCallCost priced =
                PriceRunningCall({shown_.entryName, shown_.startTime}, store_, now, *schedules_);
            // Uses the limit type stored by ShowConnection(), not the freshly priced one, so the
            // total stays in the unit its label and limit already show.
            if (limitType_ == kCostLimit)
                texts_->periodTotal = CurrencyText(priced.periodCost);
            else if (limitType_ == kHoursLimit)
                texts_->periodTotal = FormatDuration(priced.periodHours);
            texts_->estimatedCost = CurrencyText(priced.callCost);
            texts_->costingPeriod = std::string(BandName(priced.bandNow));
        }
    }
    UpdateData();
}

// Handles the end of the connection on display; the end of another one is ignored by its handle.
// If others are active the user may move on to the next. In the remaining cases, a No or nothing
// left to show, the dialog closes, and busy_ stays raised on those paths.
void CConnectionStatusDlg::ConnectionEnded(const ActiveConnection& ended) {
    if (ended.hConnection != shown_.hConnection) return;
    busy_ = true;
    // Ended is set in the copy, so later refreshes leave the texts alone.
    shown_ = ended;
    if (monitor_.GetActiveCount() > 0) {
        const MessageAnswer answer = ShowMessageBox(this, QString::fromUtf8(kShowNextQuestion),
                                                    QString::fromUtf8(kTerminatedCaption),
                                                    MessageIcon::Question, MessageButtons::YesNo);
        if (answer != MessageAnswer::Yes) {
            accept();
            return;
        }
        // The other connections may all have ended while the question was up.
        if (ShowConnection(Which::Next)) {
            // Another connection is now on display, so the dialog carries on as after a normal
            // step.
            busy_ = false;
            return;
        }
    }
    ShowMessageBox(this, QString::fromUtf8(kTerminatedText), QString::fromUtf8(kTerminatedCaption),
                   MessageIcon::Information, MessageButtons::Ok);
    accept();
}

// busy_ stays raised while the message is up as well as during the change. A failed step leaves
// the shown connection as it was.
void CConnectionStatusDlg::OnNext() {
    busy_ = true;
    if (!ShowConnection(Which::Next))
        ShowMessageBox(this, QString::fromUtf8(kNoConnections), QString::fromUtf8(kNextCaption),
                       MessageIcon::Information, MessageButtons::Ok);
    busy_ = false;
}

// The mirror of OnNext(), reached from the button and, through OnCancel(), from Escape and the
// close box.
void CConnectionStatusDlg::OnPrevious() {
    busy_ = true;
    if (!ShowConnection(Which::Previous))
        ShowMessageBox(this, QString::fromUtf8(kNoConnections), QString::fromUtf8(kPreviousCaption),
                       MessageIcon::Information, MessageButtons::Ok);
    busy_ = false;
}

// QDialog would answer Escape with reject() and close, so the key is taken here before the base
// class sees it. Other keys, Enter for the default button among them, go on to QDialog.
void CConnectionStatusDlg::keyPressEvent(QKeyEvent* event) {
    // Escape is the cancel command, and cancel steps back.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        OnCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CConnectionStatusDlg::closeEvent(QCloseEvent* event) {
    // The close box steps back too. The program ends the dialog with
    // accept(), reject() or done().
    event->ignore();
    // With the event ignored the window stays open, whether or not the step succeeds.
    OnCancel();
}

void CConnectionStatusDlg::OnCancel() {
    // Like the Previous button itself, only while it is enabled.
    if (previousButton_->isEnabled())
        OnPrevious();
    else
        QApplication::beep();
}

// Sizes a label to its present text, starting from the designed rectangle and not from the last
// fitted one. It can therefore run on every refresh, and a label goes back to its designed width
// when its text gets shorter.
void CConnectionStatusDlg::FitToText(QLabel& label) {
    // The layout was designed for a narrower font: a text that does not fit
    // its rectangle widens it away from its aligned edge, within the Summary
    // box, instead of being cut.
    if (label.wordWrap()) return;
    // The first call stores the designed rectangle on the label itself. It must come before any
    // fitting, or a widened rectangle would be taken for the design.
    QVariant stored = label.property("designGeometry");
    if (!stored.isValid()) {
        stored = label.geometry();
        label.setProperty("designGeometry", stored);
    }
    const QRect design = stored.toRect();
    const int needed = label.sizeHint().width();
    QRect fitted = design;
    // QRect's right() is left plus width minus 1. A right-aligned label from 100 to 139 that needs
    // 60 pixels gets left edge 139 + 1 - 60 = 80. A left-aligned one starting at 200 that needs 90
    // would end at 289, but stops at summaryRight_ if that is 280.
    if (needed > design.width()) {
        if (label.alignment() & Qt::AlignRight)
            fitted.setLeft(std::max(summaryLeft_, design.right() + 1 - needed));
        else
            fitted.setRight(
                std::max(design.right(), std::min(summaryRight_, design.left() + needed - 1)));
    }
    if (fitted != label.geometry()) label.setGeometry(fitted);
}

// Moves every text into its label and then fits the labels, because the width needed depends on
// the text just set. The device name and the best-time note wrap, so they are not in the list to
// be fitted.
void CConnectionStatusDlg::UpdateData() {
    setWindowTitle(Q(texts_->caption));
    deviceName_->setText(Q(texts_->deviceName));
    deviceType_->setText(Q(texts_->deviceType));
    phoneLine_->setText(Q(texts_->phoneLine));
    phoneNumber_->setText(Q(texts_->phoneNumber));
    callType_->setText(Q(texts_->callType));
    startTime_->setText(Q(texts_->startTime));
    duration_->setText(Q(texts_->duration));
    costingPeriod_->setText(Q(texts_->costingPeriod));
    estimatedCost_->setText(Q(texts_->estimatedCost));
    periodTotalLabel_->setText(Q(texts_->periodTotalLabel));
    periodTotal_->setText(Q(texts_->periodTotal));
    limitLabel_->setText(Q(texts_->limitLabel));
    limitValue_->setText(Q(texts_->limitValue));
    for (QLabel* field :
         {deviceType_, phoneLine_, phoneNumber_, callType_, startTime_, duration_, costingPeriod_,
          limitNote_, estimatedCost_, periodTotalLabel_, periodTotal_, limitLabel_, limitValue_})
        FitToText(*field);
}

} // namespace tollwick
