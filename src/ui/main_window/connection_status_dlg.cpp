/*
 * Shows one active connection at a time with its running cost, its limit and a projection of that
 * limit, and steps between the connections the monitor holds. The controls come from a table of
 * designs and are found again by name. ShowConnection() copies a connection into shown_ and fills
 * texts_, RefreshStatus() renews the changing figures, and UpdateData() moves the texts into the
 * labels. registration_ is open from the first showing until done(). When the shown connection
 * ends, ConnectionEnded() only records it and queues AskAfterEnd(), which puts the question to the
 * user.
 */
#include "ui/main_window/connection_status_dlg.h"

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
#include "app/pictures.h"
#include "app/tollwick_app.h"
#include "costing/currency.h"
#include "costing/limit_projection.h"
#include "costing/rate_band.h"
#include "costing/rate_schedule.h"
#include "costing/running_call.h"
#include "costing/schedule_cache.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "monitor/connection_monitor.h"
#include "platform/clock.h"
#include "platform/duration.h"
#include "store/config_store.h"
#include "ui/main_window/connection_status_texts.h"
#include "ui/main_window/running_calls.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {

namespace {

constexpr const char* kNotAvailable = "Not Available";
constexpr const char* kTerminatedCaption = "Connection terminated";
constexpr const char* kTerminatedText = "Connection has been terminated";
constexpr const char* kShowNextQuestion = "Connection has been terminated - show next connection?";
constexpr const char* kNoConnections = "There are no connections available";
constexpr const char* kNextCaption = "Show next active connection?";
constexpr const char* kPreviousCaption = "Show previous connection?";

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// One text per value field, moved into the controls in one step.
struct CConnectionStatusDlg::Texts {
    // The constructor's UpdateData() shows these defaults until a connection is known. periodTotal
    // gets its real value from RefreshStatus(), not from ShowConnection().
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
    // Starts empty, is cleared whenever a connection is shown, and is filled by RefreshStatus()
    // for limited call types.
    std::string limitProjection;
};

namespace {

const DialogDesign kStatusDialogDesign{"connectionStatusDialog", {242, 250}};

// The layout as data: rectangles are x, y, width and height in dialog units. The names given here
// are the ones BuildControls() looks the controls up by, so the two must change together. Fields
// marked kHidden wait for ShowConnection() to decide on them.
std::vector<ControlDesign> StatusDialogControls() {
    namespace n = status_controls;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
    return {
        GroupBoxDesign("summaryBox", "Summary", {7, 7, 228, 206}),
        PictureDesign("statusIcon", "Tollwick", {16, 22, 20, 20}),
        LabelDesign("deviceNameLabel", "Device name:", {76, 25, 50, 9}, right),
        ValueFieldDesign(n::kDeviceName, "Device name", {128, 25, 100, 19}, left, kWordWrap),
        LabelDesign("deviceTypeLabel", "Device type:", {81, 45, 45, 9}, right),
        ValueFieldDesign(n::kDeviceType, "Device type", {128, 45, 99, 9}),
        LabelDesign("phoneLineLabel", "Phone line:", {90, 56, 36, 8}, left),
        ValueFieldDesign(n::kPhoneLine, "Phone line", {128, 56, 100, 8}),
        LabelDesign("phoneNumberLabel", "Phone number:", {77, 66, 49, 8}, right),
        ValueFieldDesign(n::kPhoneNumber, "Phone number", {128, 66, 100, 8}),
        LabelDesign("callTypeLabel", "Call type:", {96, 76, 30, 8}, right),
        ValueFieldDesign(n::kCallType, "Call type", {128, 76, 100, 8}),
        LabelDesign("startTimeLabel", "Start time:", {94, 86, 32, 8}, right),
        ValueFieldDesign(n::kStartTime, "Start time", {128, 86, 100, 8}),
        LabelDesign("durationLabel", "Duration:", {96, 96, 30, 8}, right),
        ValueFieldDesign(n::kDuration, "Duration", {128, 96, 100, 8}),
        LabelDesign("costingPeriodLabel", "Current costing period:", {54, 106, 72, 8}, right),
        ValueFieldDesign(n::kCostingPeriod, "Current costing period", {128, 106, 51, 9}),
        ValueFieldDesign(n::kLimitNote, "Limit note", {128, 116, 101, 8}, left, kHidden,
                         "(rate not included in cost limit)"),
        LabelDesign("estimatedCostLabel", "Estimated total cost this call:", {29, 130, 97, 10},
                    right),
        ValueFieldDesign(n::kEstimatedCost, "Estimated total cost this call", {128, 130, 100, 9}),
        ValueFieldDesign(n::kPeriodTotalLabel, "Limit period total label", {12, 140, 114, 10},
                         right, kHidden),
        ValueFieldDesign(n::kPeriodTotal, "Estimated total for limit period", {128, 140, 42, 8},
                         left, kHidden),
        ValueFieldDesign(n::kLimitLabel, "Limit label", {57, 151, 69, 9}, right, kHidden),
        ValueFieldDesign(n::kLimitValue, "Limit", {128, 151, 38, 9}, left, kHidden),
        ValueFieldDesign(n::kLimitProjection, "Limit projection", {12, 166, 216, 9},
                         Qt::AlignHCenter | Qt::AlignTop, kHidden),
        ValueFieldDesign(n::kBestTimeNote, "Best time note", {19, 190, 202, 18},
                         Qt::AlignHCenter | Qt::AlignTop, kWordWrap | kHidden,
                         "Best time possible, because connection was already active when "
                         "Tollwick was started."),
        // In the same place: a connection already up whose start the system told.
        ValueFieldDesign(n::kLinkStartNote, "Start time note", {19, 190, 202, 18},
                         Qt::AlignHCenter | Qt::AlignTop, kWordWrap | kHidden,
                         "Start time as the system reported it, because connection was already "
                         "active when Tollwick was started."),
        ColourButtonDesign(n::kPrevious, "&Previous <<", {7, 223, 60, 20}, {}, 0, "Previous"),
        ColourButtonDesign(n::kOk, "&OK", {91, 223, 60, 20}, {}, kDefault),
        ColourButtonDesign(n::kNext, "&Next >>", {175, 223, 60, 20}, {}, 0, "Next"),
    };
}

// The time that has passed since the call started, across clock changes too.
std::string RunningDuration(const ActiveConnection& call, const Moment& now) {
    // Measures between two instants where the start is known as one, and falls back to local times
    // where it is not. For a call from 01:30 to 03:30 local time, with the clocks put forward an
    // hour in between, the instants give one hour where the local times would give two.
    const auto start = StartInstantOf(call);
    if (!start) return FormatDuration(now.local - call.startTime);
    return FormatDuration(TimeSpan::fromSeconds(now.instant - *start));
}

} // namespace

// Keeps the application object besides the monitor and store, because the limit projection needs
// its running calls. UpdateData() comes last, as it writes to the labels that BuildControls() has
// just found.
CConnectionStatusDlg::CConnectionStatusDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kStatusDialogDesign.flags), app_(app), monitor_(app.GetMonitor()),
      store_(app.GetStore()), schedules_(std::make_unique<CachedScheduleSource>()),
      texts_(std::make_unique<Texts>()) {
    // SetUpDialog() prepares the dialog and yields the base units that the layout is then built
    // with.
    BuildControls(SetUpDialog(*this, kStatusDialogDesign));
    UpdateData();
}

// Covers a dialog destroyed without having gone through done().
CConnectionStatusDlg::~CConnectionStatusDlg() { registration_.Close(); }

// Creates the controls from the table, stores pointers to the ones that change later, then adds
// what the table does not hold: the icon, the fitted captions and the connections to the buttons.
void CConnectionStatusDlg::BuildControls(DialogBaseUnits units) {
    const std::vector<ControlDesign> designs = StatusDialogControls();
    // The qualification is needed: inside the class the plain name would find this member function
    // and hide the free one. The result matches the table index by index, which the loop over the
    // captions below relies on.
    const std::vector<QWidget*> controls = tollwick::BuildControls(*this, designs, units);
    auto label = [this](const char* name) { return FindControl<QLabel>(*this, name); };
    namespace n = status_controls;
    summaryBox_ = FindControl<QGroupBox>(*this, "summaryBox");
    iconLabel_ = label("statusIcon");
    deviceName_ = label(n::kDeviceName);
    deviceType_ = label(n::kDeviceType);
    phoneLine_ = label(n::kPhoneLine);
    phoneNumber_ = label(n::kPhoneNumber);
    callType_ = label(n::kCallType);
    startTime_ = label(n::kStartTime);
    duration_ = label(n::kDuration);
    costingPeriod_ = label(n::kCostingPeriod);
    limitNote_ = label(n::kLimitNote);
    estimatedCost_ = label(n::kEstimatedCost);
    periodTotalLabel_ = label(n::kPeriodTotalLabel);
    periodTotal_ = label(n::kPeriodTotal);
    limitLabel_ = label(n::kLimitLabel);
    limitValue_ = label(n::kLimitValue);
    bestTimeNote_ = label(n::kBestTimeNote);
    limitProjection_ = label(n::kLimitProjection);
    linkStartNote_ = label(n::kLinkStartNote);
    previousButton_ = FindControl<CColourButton>(*this, n::kPrevious);
    okButton_ = FindControl<CColourButton>(*this, n::kOk);
    nextButton_ = FindControl<CColourButton>(*this, n::kNext);

    QIcon icon = TollwickIcon();
    // A missing program picture falls back to a standard icon of the style.
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    iconLabel_->setPixmap(icon.pixmap(iconLabel_->size()));

    // The fixed labels widen to their text within the Summary box.
    summaryLeft_ = DialogXToPixels(9, units);
    // The Summary box spans units 7 to 235, so 9 and 233 keep widened texts two units inside its
    // frame. Both limits must be set before the FitToText() calls that follow.
    summaryRight_ = DialogXToPixels(233, units);
    // Captions are fitted once here, as their text is fixed. Value fields are fitted by
    // UpdateData() each time their texts are set.
    for (std::size_t i = 0; i < designs.size(); ++i)
        if (designs[i].kind == ControlKind::Label) FitToText(*static_cast<QLabel*>(controls[i]));

    okButton_->setFocus();
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(previousButton_, &QPushButton::clicked, this, [this] { OnPrevious(); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { OnNext(); });
}

// The flag limits the set-up to the first show event. It is raised before the call, so another
// show event during the message box in OnInitDialog() does not start it again.
void CConnectionStatusDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
}

// Begins with the monitor's current connection. If there is none, the user is told and a close is
// queued; the registration opened below then lasts until that done() runs.
void CConnectionStatusDlg::OnInitDialog() {
    if (!ShowConnection(Which::Current)) {
        ShowMessageBox(this, QString::fromUtf8(kTerminatedText),
                       QString::fromUtf8(kTerminatedCaption), MessageIcon::Information,
                       MessageButtons::Ok);
        // Closed once the opening has ended.
        QMetaObject::invokeMethod(
            this, [this] { done(kNoConnectionResult); }, Qt::QueuedConnection);
    }
    registration_.Open();
    busy_ = false;
}

// Both accept() and reject() end in done(), so the registration is closed whichever way the
// program ends the dialog.
void CConnectionStatusDlg::done(int result) {
    // No refresh or ended notice reaches a dialog that has closed.
    registration_.Close();
    QDialog::done(result);
}

// Picks a connection from the monitor and fills the dialog from it, returning 1. If there is none
// it returns 0 with shown_ and the texts untouched, so the earlier contents stay on screen behind
// the caller's message.
int CConnectionStatusDlg::ShowConnection(Which which) {
    ActiveConnection* entry = nullptr;
    switch (which) {
    case Which::Current: entry = monitor_.GetCurrentConnection(); break;
    case Which::Previous: entry = monitor_.GetPreviousConnection(); break;
    case Which::Next: entry = monitor_.GetNextConnection(); break;
    }
    if (!entry) return 0;

    // A copy and not a pointer, so the details remain after the monitor has let its entry go.
    shown_ = *entry;
    // One reading of the clock serves the pricing and the duration, so the two describe the same
    // moment.
    const Moment now = Clock::current().moment();

    const RunningCallCost priced = PriceRunningCall(
        {shown_.entryName, shown_.startTime, shown_.startInstant}, store_, now, *schedules_);
    // Kept for RefreshStatus(). An empty key means no call type: no limit is shown, and the cost
    // and costing period stay at "Not Available".
    callTypeKey_ = priced.callTypeKey;
    limitType_ = callTypeKey_.empty() ? kNoLimit : priced.limitType;
    if (callTypeKey_.empty()) {
        texts_->callType = kNotAvailable;
    } else {
        // Shows the limit in its own unit, money or hours. For other types the text is cleared, so
        // that no earlier connection's limit is left in the field.
        switch (limitType_) {
        case kCostLimit: texts_->limitValue = CurrencyText(priced.costLimit); break;
        case kHoursLimit: texts_->limitValue = HoursLimitText(priced.hoursLimitSpan); break;
        default: texts_->limitValue.clear(); break;
        }
        texts_->callType = GetCallTypeDisplayName(store_, callTypeKey_);
    }
    ShowLimitControls(limitType_, priced.bandNowCounted);

    // Clears away the figures of the connection shown before. The next RefreshStatus() supplies
    // new ones if there is a call type.
    texts_->estimatedCost = kNotAvailable;
    texts_->costingPeriod = kNotAvailable;
    texts_->startTime = DateTimeText(shown_.startTime);
    texts_->phoneNumber = shown_.phoneNumber;
    texts_->deviceName = shown_.deviceName;
    texts_->phoneLine = GetCurrentPhoneLine(store_, true);
    texts_->deviceType = DeviceTypeText(shown_.deviceType);
    texts_->duration = RunningDuration(shown_, now);
    texts_->caption = StatusCaption(shown_.entryName);
    // The two notes share one rectangle, so their conditions exclude each other on startFromLink.
    // A connection that began after Tollwick started has alreadyConnected at 0 and shows neither.
    bestTimeNote_->setVisible(shown_.alreadyConnected != 0 && !shown_.startFromLink);
    linkStartNote_->setVisible(shown_.alreadyConnected != 0 && shown_.startFromLink);
    UpdateData();
    return 1;
}

// Shows the period total, limit and projection for a cost or hours limit and hides them otherwise.
// The label texts are left alone without a limit, since nobody sees them then.
void CConnectionStatusDlg::ShowLimitControls(int limitType, bool bandCounted) {
    const bool limited = limitType == kHoursLimit || limitType == kCostLimit;
    if (limited) {
        texts_->periodTotalLabel = PeriodTotalLabelText(limitType);
        texts_->limitLabel = LimitLabelText(limitType);
    }
    for (QLabel* control :
         {periodTotalLabel_, limitLabel_, periodTotal_, limitValue_, limitProjection_})
        control->setVisible(limited);
    // An earlier connection's projection must not stand under the new one while the next refresh
    // is still to come.
    texts_->limitProjection.clear();
    // Decided once, from the band in force when the connection is shown.
    limitNote_->setVisible(limited && !bandCounted);
}

// Two active connections enable both buttons; one or none disables both. Previous being enabled is
// also the condition OnCancel() checks for Escape and the close box.
void CConnectionStatusDlg::UpdateNavigationButtons() {
    const bool several = monitor_.GetActiveCount() > 1;
    nextButton_->setEnabled(several);
    previousButton_->setEnabled(several);
}

// Renews duration, costs, costing period and projection while the call runs. Once shown_ is marked
// as ended the texts keep their last values, and UpdateData() just shows them again.
void CConnectionStatusDlg::RefreshStatus() {
    // A connection the monitor no longer has keeps its last contents.
    monitor_.CopyConnection(shown_.hConnection, shown_);
    if (shown_.ended == 0) {
        const Moment now = Clock::current().moment();
        texts_->duration = RunningDuration(shown_, now);
        if (!callTypeKey_.empty()) {
            const RunningCallCost priced =
                PriceRunningCall({shown_.entryName, shown_.startTime, shown_.startInstant}, store_,
                                 now, *schedules_);
            // Follows the limit type stored by ShowConnection() and not the newly priced one, so
            // the total keeps to the unit of the label and limit beside it.
            if (limitType_ == kCostLimit)
                texts_->periodTotal = CurrencyText(priced.periodCost);
            else if (limitType_ == kHoursLimit)
                texts_->periodTotal = FormatDuration(priced.periodHours);
            texts_->estimatedCost = CurrencyText(priced.callCost);
            texts_->costingPeriod = std::string(BandName(priced.bandNow));
            // The projection is worked out from the application's running calls and not just the
            // one on display, for the call type of the shown connection.
            if (limitType_ == kCostLimit || limitType_ == kHoursLimit)
                texts_->limitProjection =
                    ProjectionText(ProjectRunningCalls(store_, callTypeKey_, RunningCallsOf(app_),
                                                       now, *schedules_),
                                   now);
        }
    }
    UpdateData();
}

// Ends of other connections are ignored by their handle. For the shown one, busy_ goes up at once,
// although the question comes later. The queued call has this dialog as its context, so Qt drops
// it if the dialog is destroyed first.
void CConnectionStatusDlg::ConnectionEnded(const ActiveConnection& ended) {
    if (ended.hConnection != shown_.hConnection) return;
    busy_ = true;
    // Ended is set in the copy, so later refreshes leave the texts alone.
    shown_ = ended;
    // Told from inside a poll: the question waits for the poll to return, so
    // the heartbeat goes on while it is up.
    QMetaObject::invokeMethod(
        this, [this] { AskAfterEnd(); }, Qt::QueuedConnection);
}

// Runs from the event loop after ConnectionEnded(). Yes moves on to the next connection if there
// still is one. A No closes the dialog straight away, and with nothing left to show a message
// comes first. busy_ is lowered only when another connection is on display.
void CConnectionStatusDlg::AskAfterEnd() {
    if (!registration_.IsOpen()) return; // closed meanwhile
    if (monitor_.GetActiveCount() > 0) {
        const MessageAnswer answer = ShowMessageBox(this, QString::fromUtf8(kShowNextQuestion),
                                                    QString::fromUtf8(kTerminatedCaption),
                                                    MessageIcon::Question, MessageButtons::YesNo);
        // The registration is looked at again because the dialog may have been closed while the
        // question was up. It then does not move on to another connection, whatever the answer
        // was.
        if (answer != MessageAnswer::Yes || !registration_.IsOpen()) {
            accept();
            return;
        }
        // The other connections may all have ended while the question was up.
        if (ShowConnection(Which::Next)) {
            busy_ = false;
            return;
        }
    }
    // Reached when no other connection was active, or when the last of them ended before the step.
    ShowMessageBox(this, QString::fromUtf8(kTerminatedText), QString::fromUtf8(kTerminatedCaption),
                   MessageIcon::Information, MessageButtons::Ok);
    accept();
}

void CConnectionStatusDlg::OnNext() { StepTo(Which::Next, kNextCaption); }

void CConnectionStatusDlg::OnPrevious() { StepTo(Which::Previous, kPreviousCaption); }

// The common part of both directions; only the caption of the message differs. busy_ covers the
// message box as well as the change, and a failed step leaves the shown connection in place.
void CConnectionStatusDlg::StepTo(Which which, const char* caption) {
    busy_ = true;
    if (!ShowConnection(which))
        ShowMessageBox(this, QString::fromUtf8(kNoConnections), QString::fromUtf8(caption),
                       MessageIcon::Information, MessageButtons::Ok);
    busy_ = false;
}

// QDialog would close on Escape, so the key is taken here first. Keys not handled here, such as
// Enter for the default button, go to the base class.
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
    // The ignored event keeps the window open even when the step finds nothing or Previous is
    // disabled.
    OnCancel();
}

// Shared by Escape and the close box, so both follow the state set by UpdateNavigationButtons(). A
// beep tells the user that the command was received but has nowhere to go.
void CConnectionStatusDlg::OnCancel() {
    // Like the Previous button itself, only while it is enabled.
    if (previousButton_->isEnabled())
        OnPrevious();
    else
        QApplication::beep();
}

// Each call starts again from the designed rectangle and font and expects the label to hold its
// full text. That makes it repeatable: when a text gets shorter, the label returns to its designed
// size.
void CConnectionStatusDlg::FitToText(QLabel& label) {
    // The layout was designed for a narrower font: a text that does not fit
    // its rectangle widens it away from its aligned edge, within the Summary
    // box. A right-aligned caption that still does not fit takes a smaller
    // font, so that none of its letters is lost against the frame; a value
    // still too long ends in "..." inside its field.
    if (label.wordWrap()) return;
    // The first call stores the design on the label itself, before anything is widened or shrunk;
    // later calls would otherwise build on an already altered label.
    QVariant stored = label.property("designGeometry");
    if (!stored.isValid()) {
        stored = label.geometry();
        label.setProperty("designGeometry", stored);
        label.setProperty("designFont", label.font());
    }
    const QRect design = stored.toRect();
    const bool right = (label.alignment() & Qt::AlignRight) != 0;
    // The room from the edge that stays put to the far limit, both ends included. A right-aligned
    // label ending at 139 with summaryLeft_ at 20 has 139 + 1 - 20 = 120 pixels; a left-aligned
    // one starting at 220 with summaryRight_ at 400 has 181.
    const int available =
        right ? design.right() + 1 - summaryLeft_ : summaryRight_ + 1 - design.left();
    const QString full = label.text();
    // An earlier call may have made the font smaller, so the designed one is put back before the
    // text is measured.
    QFont font = label.property("designFont").value<QFont>();
    if (label.font() != font) label.setFont(font);
    int needed = label.sizeHint().width();
    if (needed > available && right) {
        // Goes down in half points and stops at the first size that fits: a 9-point caption is
        // tried at 8.5, then 8, and no lower than 5. A font set in pixels reports -1 points, so
        // the loop does not run and the caption keeps its size.
        for (qreal points = font.pointSizeF() - 0.5; points >= 5.0 && needed > available;
             points -= 0.5) {
            font.setPointSizeF(points);
            label.setFont(font);
            needed = label.sizeHint().width();
        }
    } else if (needed > available) {
        // The size hint includes space around the text, which elidedText() does not know of. With
        // 190 needed, 184 of it text, the margin is 6; of 181 available pixels the text may then
        // take 175.
        const int margins = needed - label.fontMetrics().horizontalAdvance(full);
        label.setText(label.fontMetrics().elidedText(full, Qt::ElideRight, available - margins));
        // The whole value can still be read as a tool tip, since the label itself now holds the
        // shortened text.
        label.setToolTip(full);
        needed = available;
    } else if (!label.toolTip().isEmpty()) {
        // The value fits again, so the tool tip left by an earlier, longer one goes.
        label.setToolTip(QString());
    }
    // A left-aligned text cut to 181 pixels from 220 ends at 220 + 181 - 1 = 400, exactly
    // summaryRight_. A right-aligned one keeps its right edge and moves its left, though not past
    // summaryLeft_.
    QRect fitted = design;
    if (needed > design.width()) {
        if (right)
            fitted.setLeft(std::max(summaryLeft_, design.right() + 1 - needed));
        else
            fitted.setRight(
                std::max(design.right(), std::min(summaryRight_, design.left() + needed - 1)));
    }
    if (fitted != label.geometry()) label.setGeometry(fitted);
}

// Sets the full texts anew on every call, which FitToText() depends on after it has shortened one.
// Descriptions for screen readers are set only where they differ, so unchanged values are not set
// again at each refresh.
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
    limitProjection_->setText(Q(texts_->limitProjection));
    // A screen reader hears these values beside their names.
    for (QLabel* value : {estimatedCost_, limitProjection_})
        if (value->accessibleDescription() != value->text())
            value->setAccessibleDescription(value->text());
    // Comes after the descriptions, which must take the full text and not one shortened here. The
    // device name and the two start notes wrap and are left out; the projection keeps its designed
    // rectangle.
    for (QLabel* field :
         {deviceType_, phoneLine_, phoneNumber_, callType_, startTime_, duration_, costingPeriod_,
          limitNote_, estimatedCost_, periodTotalLabel_, periodTotal_, limitLabel_, limitValue_})
        FitToText(*field);
}

} // namespace tollwick
