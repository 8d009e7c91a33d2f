/*
 * Edits the rates of one call type on the current phone line: five amounts and a week chart on
 * which ranges are drawn by mouse or keyboard. Load brings a call type from the store into
 * schedule_ and the fields, and Save writes it back; in between, the enabled Apply button is the
 * record of pending changes. Mouse and keys both drive tool_ through PickKey and PickSlot, and a
 * completed range reaches the schedule in ApplyDrawnRange. The painting code reads schedule_,
 * colours_ and cursor_ directly, so a change to them needs a repaint.
 */
#include "ui/tariffs/call_details_dlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

#include "app/message_box.h"
#include "app/tollwick_app.h"
#include "costing/currency.h"
#include "model/call_types.h"
#include "model/phone_lines.h"
#include "store/config_store.h"
#include "ui/managers/call_type_list.h"
#include "ui/managers/other_call_types_dlg.h"
#include "ui/tariffs/apply_range_dlg.h"
#include "ui/tariffs/chart_panel.h"
#include "ui/tariffs/cost_limit_dlg.h"
#include "ui/tariffs/key_colour.h"
#include "ui/tariffs/pick_colours_dlg.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/currency_edit.h"
#include "ui/widgets/dialog_scaffold.h"

namespace tollwick {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

const DialogDesign kCallDetailsDesign{call_details_controls::kDialog, {342, 328}};

// Bar i of the chart starts here, in dialog units.
constexpr int kBarLeft = 22;
// Distance from one bar's left edge to the next: Sunday, bar 6, starts at 22 + 28 * 6 = 190 and
// ends at 206, left of the key squares at 226.
constexpr int kBarStep = 28;
constexpr int kBarWidth = 16;
constexpr int kBarTop = 90;
// Four units for each of the day's 48 half hours.
constexpr int kBarHeight = 192;

// The amount fields in the rates frame, left to right: the rates in band
// order, then the minimum call cost.
struct AmountField {
    const char* label;
    const char* labelText;
    // MakeControls finds the field again by this name, while spoken is its accessible name.
    const char* name;
    const char* spoken;
    int labelWidth, fieldWidth; // dialog units
};
// The order is relied on by index: Load and Save pair entry i with kAllBands[i] and treat the last
// entry as the minimum call cost.
constexpr AmountField kAmountFields[] = {
    {"peakLabel", "Peak", call_details_controls::kPeakRate, "Peak rate", 56, 56},
    {"offPeakLabel", "Off-Peak", call_details_controls::kOffPeakRate, "Off-Peak rate", 56, 56},
    {"weekendLabel", "Weekend", call_details_controls::kWeekendRate, "Weekend rate", 56, 56},
    {"otherLabel", "Other", call_details_controls::kOtherRate, "Other rate", 56, 56},
    {"minCallCostLabel", "Minimum call cost:", call_details_controls::kMinCallCost,
     "Minimum call cost", 62, 60},
};

std::vector<ControlDesign> CallDetailsControls() {
    namespace n = call_details_controls;
    const Rgb white{255, 255, 255};
    std::vector<ControlDesign> rows = {
        ColourButtonDesign(n::kOtherCallTypes, "Other\nCall Types", {145, 4, 62, 26},
                           {{255, 255, 0}, {0, 0, 255}, {51, 51, 0}, {0, 0, 0}}),
        ColourButtonDesign(n::kCostLimit, "Cost Limit", {213, 4, 58, 26},
                           {{255, 0, 0}, {0, 153, 153}, {51, 0, 0}, white}),
        ColourButtonDesign(n::kChangeKeyColours, "Change Key\nColours", {277, 4, 58, 26},
                           {{153, 153, 0}, {51, 51, 102}, {51, 51, 0}, white}),
        GroupBoxDesign(n::kRatesGroup, "Call Rates (per minute)", {7, 34, 328, 40}),
    };
    for (size_t i = 0; i < std::size(kAmountFields); ++i) {
        const AmountField& f = kAmountFields[i];
        // The columns start at 13, 77, 141, 205 and 269; the last field ends at 329, inside the
        // frame's right edge at 335.
        const int left = 13 + 64 * static_cast<int>(i);
        rows.push_back(LabelDesign(f.label, f.labelText, {left, 46, f.labelWidth, 8}));
        rows.push_back(AmountFieldDesign(f.name, f.spoken, {left, 56, f.fieldWidth, 12}));
    }
    static const char* const kDayLabels[] = {"monLabel", "tueLabel", "wedLabel", "thuLabel",
                                             "friLabel", "satLabel", "sunLabel"};
    // Each label is 4 units wider than its bar on both sides, so Monday's runs from 18 to 42 and
    // its centred text stands over the middle of the bar at 22 to 38.
    for (int day = 0; day < kDaysPerWeek; ++day)
        rows.push_back(LabelDesign(kDayLabels[day], kDayShortNames[day],
                                   {kBarLeft - 4 + kBarStep * day, 80, kBarWidth + 8, 8},
                                   Qt::AlignHCenter));
    static const char* const kKeyLabels[] = {"peakKeyLabel", "offPeakKeyLabel", "weekendKeyLabel",
                                             "otherKeyLabel"};
    static const char* const kKeyTexts[] = {"Peak", "Off-Peak", "Weekend", "Other"};
    // The squares are 14 units high from 90 + 20 * band and the labels 8 high, so starting 3 lower
    // centres each text on its square.
    for (int band = 0; band < kBandCount; ++band)
        rows.push_back(
            LabelDesign(kKeyLabels[band], kKeyTexts[band], {246, 93 + 20 * band, 60, 8}));
    rows.push_back(ValueFieldDesign(n::kInstruction, "Instruction", {226, 174, 109, 66},
                                    Qt::AlignLeft | Qt::AlignTop, kWordWrap));
    rows.push_back(LabelDesign("timeAtCursorLabel", "Time at cursor:", {226, 246, 56, 8}));
    rows.push_back(ValueFieldDesign(n::kTimeAtCursor, "Time at cursor", {284, 246, 40, 8}));
    rows.push_back(ValueFieldDesign(n::kStatus, "Range being drawn", {7, 286, 328, 14},
                                    Qt::AlignCenter, kHidden));
    rows.push_back(ColourButtonDesign(n::kOk, "OK", {80, 304, 56, 20}, {}, kDefault));
    rows.push_back(ColourButtonDesign(n::kApply, "&Apply", {142, 304, 56, 20},
                                      {{255, 153, 0}, {0, 51, 102}, {51, 51, 0}, white},
                                      kDisabled));
    rows.push_back(ColourButtonDesign(n::kCancel, "Cancel", {204, 304, 56, 20}));
    return rows;
}

// The result stays in the coordinates of the rectangle given: dialog coordinates for a widget's
// geometry, the panel's own for a paint area. The two must not be mixed in one calculation.
ChartRect ToChart(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// SpeakChart puts this after the cursor's position in the chart's accessible description. The keys
// named here must match those handled in ChartKey, the key filter and keyPressEvent.
const char* const kChartHelp =
    "Left and Right change the day, Up and Down the half hour, Page Up and Page Down two hours, "
    "Home and End go to the start and end of the day. 1 to 4 choose the Peak, Off-Peak, Weekend "
    "or Other rate; Space or Enter takes the time at the cursor as the start, then the end, of "
    "the range; Esc stops a drawing.";

bool IsPressKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The cursor's slot outlined in black and white, so it shows on any band colour.
void PaintSlotCursor(QPainter& painter, const QRect& bar, int top, int bottom) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(QRect(bar.left() + 1, top - 1, bar.width() - 2, bottom - top + 2));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(QRect(bar.left() + 2, top, bar.width() - 5, bottom - top - 1));
}

// Arrow heads either side of a bar pointing at the height y.
void PaintCursorArrows(QPainter& painter, const QRect& bar, int y) {
    constexpr int kSize = 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The tips stay 2 pixels clear of the bar and the heads spread outwards from there. They are
    // painted on the panel behind the bars, so a part reaching over a bar would be hidden.
    const int left = bar.left() - 2;
    const int right = bar.right() + 2;
    const QPoint toRight[] = {{left, y}, {left - kSize, y - kSize}, {left - kSize, y + kSize}};
    const QPoint toLeft[] = {{right, y}, {right + kSize, y - kSize}, {right + kSize, y + kSize}};
    painter.drawPolygon(toRight, 3);
    painter.drawPolygon(toLeft, 3);
}

} // namespace

CCallDetailsDlg::CCallDetailsDlg(CTollwickApp& app, QWidget* parent)
    : QDialog(parent, kCallDetailsDesign.flags), app_(app) {
    ConfigStore& store = app_.GetStore();
    // The form asked for with false goes into the store's section names; the form asked for with
    // true, further down, is the one shown in the window title.
    line_ = GetCurrentPhoneLine(store, false);
    MakeControls();
    FillList();

    // The call type last viewed; a spare slot's key falls back to Local Call.
    std::string key =
        store.readString(CostingsSection(line_), "Last Viewed Call Type", "Local Call");
    if (IsOtherCallTypeKey(key) && IsSpareSlot(store, key)) key = "Local Call";
    // MakeControls has already connected the list, so an unblocked change would run
    // OnSelectionChange in the middle of construction. The one Load needed is made at the end of
    // the constructor.
    list_->blockSignals(true);
    list_->setCurrentIndex(-1);
    SelectName(GetCallTypeDisplayName(store, key));
    list_->blockSignals(false);

    setWindowTitle(qs(GetCurrentPhoneLine(store, true)) + QStringLiteral(" Call Details"));
    colours_ = LoadKeyColours(store);
    ShowTexts();
    Load(key);
}

CCallDetailsDlg::~CCallDetailsDlg() = default;

// Builds the controls and wires them up. The order matters: siblings created later lie on top, so
// the chart panel comes before the bars, and the event filters come last. The painting lambdas use
// bars_ and keys_, which are filled by the time anything is painted.
void CCallDetailsDlg::MakeControls() {
    const DialogBaseUnits units = SetUpDialog(*this, kCallDetailsDesign);
    namespace n = call_details_controls;
    list_ = new QComboBox(this);
    list_->setObjectName(QString::fromUtf8(n::kCallTypes));
    list_->setAccessibleName(QStringLiteral("Call type"));
    rows_ = new CallTypeListModel(list_);
    list_->setModel(rows_);
    PlaceInDialogUnits(*list_, 7, 9, 130, 14, units);
    BuildControls(*this, CallDetailsControls(), units);

    // The caption names the user's currency; a locale without a symbol
    // leaves no gap for it.
    const std::string symbol = MonetaryConventions::fromLocale().currencySymbol.substr(0, 49);
    SetShownTitle(*FindControl<QGroupBox>(*this, n::kRatesGroup),
                  symbol.empty() ? QStringLiteral("Cost Rates (per minute)")
                                 : QStringLiteral("Cost Rates (%1 per minute)").arg(qs(symbol)));

    // The loops below index the table and amounts_ together, so a field added to only one of them
    // must stop the build.
    static_assert(std::size(kAmountFields) == std::tuple_size_v<decltype(amounts_)>);
    for (size_t i = 0; i < amounts_.size(); ++i)
        amounts_[i] = FindControl<CCurrencyEdit>(*this, kAmountFields[i].name);
    // Typing and a read-back both count as edits, except while Load fills the fields; without the
    // loading_ test, merely showing a call type would enable Apply.
    for (CCurrencyEdit* field : amounts_) {
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!loading_) SetChanged();
        });
        connect(field, &CCurrencyEdit::amountRead, this, [this] {
            if (!loading_) SetChanged();
        });
    }

    // The chart as a whole, behind the bars: the keyboard's Tab stop, with the
    // cursor's arrow heads in the gaps between the bars.
    chart_ = new ChartPanel(
        this,
        [this](QPainter& painter, const QRect&) {
            if (!chart_->hasFocus()) return;
            // The bar's geometry is relative to the dialog but the painter works in the panel's
            // coordinates, so the panel's position is taken off.
            const QRect bar = bars_[cursor_.day]->geometry().translated(-chart_->pos());
            const ChartRect whole = ToChart(bar);
            // The arrows point at the middle of the slot: edges at 200 and 208 put the tips at
            // 204.
            PaintCursorArrows(painter, bar,
                              (SlotTop(whole, cursor_.slot) + SlotTop(whole, cursor_.slot + 1)) /
                                  2);
        },
        ChartPanel::Frame::None);
    chart_->setObjectName(QString::fromUtf8(n::kWeekChart));
    chart_->setAccessibleName(QStringLiteral("Week chart"));
    chart_->SetKeyHandler([this](const QKeyEvent& event) { return ChartKey(event); });
    // This comes to 16 to 212 across and 77 to 284 down: 6 units beyond the first and last bars
    // for the arrow heads, with the day labels at 80 inside.
    PlaceInDialogUnits(*chart_, kBarLeft - 6, kBarTop - 13, kBarStep * 6 + kBarWidth + 12,
                       kBarHeight + 15, units);

    for (int day = 0; day < kDaysPerWeek; ++day) {
        auto* bar = new ChartPanel(this, [this, day](QPainter& painter, const QRect& area) {
            const ChartRect whole = ToChart(area);
            for (int slot = 0; slot < kSlotsPerDay; ++slot) {
                const int top = SlotTop(whole, slot);
                // Taking the bottom from the next slot's top makes neighbouring slots share an
                // edge, so rounding leaves neither gaps nor overlaps.
                const int bottom = SlotTop(whole, slot + 1);
                const uint8_t band = schedule_.bandGrid()[day][slot];
                // A grid value outside the four bands is painted in colours_[3], the Other colour,
                // which keeps the index inside the array.
                painter.fillRect(QRect(0, top, area.width(), bottom - top),
                                 KeyColour(colours_[band < kBandCount ? band : 3]));
            }
            // Painted after all the slots, or the fills would cover it. It belongs to the bar and
            // not to the chart panel because the bars hide the panel behind them.
            if (chart_->hasFocus() && cursor_.day == day)
                PaintSlotCursor(painter, area, SlotTop(whole, cursor_.slot),
                                SlotTop(whole, cursor_.slot + 1));
        });
        bar->setObjectName(QString::fromUtf8(n::kDayBars[day]));
        bar->setAccessibleName(qs(DayName(day)));
        PlaceInDialogUnits(*bar, kBarLeft + kBarStep * day, kBarTop, kBarWidth, kBarHeight, units);
        bars_[day] = bar;
    }
    static const char* const kKeyNames[] = {"Peak key", "Off-Peak key", "Weekend key", "Other key"};
    for (int band = 0; band < kBandCount; ++band) {
        auto* key = new ChartPanel(this, [this, band](QPainter& painter, const QRect& area) {
            painter.fillRect(area, KeyColour(colours_[band]));
        });
        key->setObjectName(QString::fromUtf8(n::kKeySquares[band]));
        key->setAccessibleName(QString::fromUtf8(kKeyNames[band]));
        key->setAccessibleDescription(
            QStringLiteral("Space or Enter starts a new %1 range on the week chart")
                .arg(QString::fromUtf8(BandName(kAllBands[band]))));
        key->SetKeyHandler([this, band](const QKeyEvent& event) {
            if (!IsPressKey(event.key())) return false;
            // The tool may refuse the band when a drawing is under way, so the focus moves on only
            // if a start is now awaited; while an end is awaited it stays on the square.
            PickKey(kAllBands[band]);
            // The start is chosen on the chart next.
            if (tool_.state() == RangeTool::State::WaitingForStart) chart_->setFocus();
            return true;
        });
        PlaceInDialogUnits(*key, 226, 90 + 20 * band, 14, 14, units);
        keys_[band] = key;
    }

    instruction_ = FindControl<QLabel>(*this, n::kInstruction);
    timeAtCursor_ = FindControl<QLabel>(*this, n::kTimeAtCursor);
    status_ = FindControl<QLabel>(*this, n::kStatus);
    QFont bold = status_->font();
    bold.setPixelSize(18);
    bold.setBold(true);
    bold.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
    status_->setFont(bold);

    ok_ = FindControl<CColourButton>(*this, n::kOk);
    apply_ = FindControl<CColourButton>(*this, n::kApply);
    connect(ok_, &QPushButton::clicked, this, &CCallDetailsDlg::OnOk);
    connect(apply_, &QPushButton::clicked, this, &CCallDetailsDlg::OnApply);
    connect(FindControl<CColourButton>(*this, n::kCancel), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(FindControl<CColourButton>(*this, n::kOtherCallTypes), &QPushButton::clicked, this,
            &CCallDetailsDlg::OnOtherCallTypes);
    connect(FindControl<CColourButton>(*this, n::kCostLimit), &QPushButton::clicked, this,
            &CCallDetailsDlg::OnCostLimit);
    connect(FindControl<CColourButton>(*this, n::kChangeKeyColours), &QPushButton::clicked, this,
            &CCallDetailsDlg::OnChangeKeyColours);
    connect(list_, &QComboBox::currentIndexChanged, this, &CCallDetailsDlg::OnSelectionChange);

    // After the amounts, Tab goes to the chart, then the key squares.
    QWidget::setTabOrder(amounts_.back(), chart_);
    QWidget* previous = chart_;
    for (QWidget* key : keys_) {
        QWidget::setTabOrder(previous, key);
        previous = key;
    }

    // Without tracking, Qt reports moves only while a button is held, and the time at the cursor
    // would not follow the mouse.
    setMouseTracking(true);
    // Right button presses and Esc anywhere in the dialog stop a drawing.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// Rebuilds the rows: the standard call types with slot 0, then the user's own with their slots.
// The selection is kept by name because row numbers can shift; if the name is gone, Local Call is
// selected. Signals are blocked, so loading the schedule for a changed selection is left to the
// caller.
void CCallDetailsDlg::FillList() {
    ConfigStore& store = app_.GetStore();
    const QString before = list_->currentIndex() >= 0 ? list_->currentText() : QString();
    std::vector<CallTypeRow> rows;
    for (std::string_view name : kStandardCallTypes) rows.push_back({std::string(name), 0});
    const OtherCallTypes others = LoadOtherCallTypes(store);
    for (std::size_t i = 0; i < others.names.size(); ++i)
        rows.push_back({others.names[i], others.slots[i]});
    list_->blockSignals(true);
    rows_->SetRows(std::move(rows));
    const int kept = before.isEmpty() ? -1 : list_->findText(before, Qt::MatchExactly);
    list_->setCurrentIndex(kept >= 0 ? kept : list_->findText(QStringLiteral("Local Call")));
    list_->blockSignals(false);
}

// A name that is not in the list clears the selection, since findText then gives -1; SelectedKey
// falls back to shownKey_ in that case.
void CCallDetailsDlg::SelectName(const std::string& name) {
    list_->setCurrentIndex(list_->findText(qs(name), Qt::MatchExactly));
}

// A standard call type is stored under its own name, one of the user's under a key made from its
// slot, so the text in the list must not be used as a key. With no row selected, the call type
// last loaded is meant.
std::string CCallDetailsDlg::SelectedKey() const {
    const int row = list_->currentIndex();
    if (row < 0) return shownKey_;
    const CallTypeRow& entry = rows_->Rows()[row];
    return entry.slot == 0 ? entry.name : OtherCallTypeKey(entry.slot);
}

// Replaces schedule_ and the fields with what is stored for the key. Edits not yet saved are lost,
// so a caller that wants them must call Save first.
void CCallDetailsDlg::Load(const std::string& key) {
    ConfigStore& store = app_.GetStore();
    shownKey_ = key;
    shownName_ = GetCallTypeDisplayName(store, key);
    schedule_.LoadSchedule(store, line_, key);
    schedule_.BuildBandGrid();
    loading_ = true;
    // The first four fields take the band rates; index 4 lies past the bands and takes the minimum
    // call cost, so kAllBands is never read beyond its end.
    for (size_t i = 0; i < amounts_.size(); ++i)
        amounts_[i]->SetAmount(i < kBandCount ? schedule_.rate(kAllBands[i])
                                              : schedule_.minCallCost());
    loading_ = false;
    apply_->setEnabled(schedule_.hasUnsavedChanges());
    update();
}

// Moves the fields into schedule_ and that into the store. The key is a parameter because the call
// type being edited is not always the one selected: OnSelectionChange saves after the list has
// already moved on.
void CCallDetailsDlg::Save(const std::string& key) {
    for (CCurrencyEdit* field : amounts_) field->ReadBackIfChanged();
    for (int band = 0; band < kBandCount; ++band)
        schedule_.setRate(kAllBands[band], amounts_[band]->GetAmount());
    schedule_.setMinCallCost(amounts_.back()->GetAmount());
    schedule_.SaveSchedule(app_.GetStore(), line_, key);
    // This comes last because a read-back above can enable the button again through amountRead.
    apply_->setEnabled(false);
}

void CCallDetailsDlg::SetChanged() {
    schedule_.setUnsavedChanges(true);
    apply_->setEnabled(true);
}

void CCallDetailsDlg::OnOk() {
    ConfigStore& store = app_.GetStore();
    // Typed amounts count even when OK did not take the focus.
    for (CCurrencyEdit* field : amounts_) field->ReadBackIfChanged();
    {
        // The batch covers both the last viewed key and the schedule, and the inner block ends it
        // before accept() closes the dialog.
        StoreBatch batch(store);
        const std::string key = SelectedKey();
        store.writeString(CostingsSection(line_), "Last Viewed Call Type", key);
        if (apply_->isEnabled()) Save(key);
    }
    accept();
}

void CCallDetailsDlg::OnApply() {
    Save(SelectedKey());
    // Save has just disabled Apply, and a disabled button cannot hold the keyboard focus.
    ok_->setFocus();
}

// By now the list shows the new call type, so the question and the Save use shownName_ and
// shownKey_, which still describe the old one. Any answer but Yes drops the edits, as Load then
// overwrites schedule_.
void CCallDetailsDlg::OnSelectionChange() {
    if (apply_->isEnabled() &&
        ShowMessageBox(this, QStringLiteral("Apply changes to %1?").arg(qs(shownName_)),
                       QStringLiteral("Apply changes?"), MessageIcon::Question,
                       MessageButtons::YesNo) == MessageAnswer::Yes)
        Save(shownKey_);
    Load(SelectedKey());
}

// While the dialog runs, sub_ lets done() close it. The pointer must be cleared afterwards because
// the callers' dialogs are local variables that are soon destroyed.
int CCallDetailsDlg::RunSub(QDialog& dialog) {
    sub_ = &dialog;
    const int result = RunModal(dialog);
    sub_ = nullptr;
    return result;
}

void CCallDetailsDlg::OnOtherCallTypes() {
    std::string chosen;
    {
        COtherCallTypesDlg dialog(app_, this);
        // Its changes are stored at once, so the list is refilled however it
        // closed; a call type deleted there is never saved again here.
        RunSub(dialog);
        chosen = dialog.LastSelection();
    }
    FillList();
    // A call type chosen in the other dialog is selected with signals blocked and loaded directly,
    // which avoids the question OnSelectionChange would ask about pending changes.
    if (!chosen.empty() && list_->findText(qs(chosen), Qt::MatchExactly) >= 0) {
        list_->blockSignals(true);
        SelectName(chosen);
        list_->blockSignals(false);
        Load(SelectedKey());
    } else if (SelectedKey() != shownKey_) {
        // Reached, for example, when the call type shown was deleted and FillList fell back to
        // Local Call. If the selection still matches shownKey_, nothing is loaded and pending
        // edits stay.
        Load(SelectedKey());
    }
}

void CCallDetailsDlg::OnCostLimit() {
    // The dialog edits a copy, so closing it without OK leaves schedule_ as it was. The values are
    // given by position and must follow the order of the fields in CostLimitValues.
    CostLimitValues values{schedule_.GetLimitType(),         schedule_.totalCost(),
                           schedule_.GetCostLimit(),         schedule_.totalHours(),
                           schedule_.hoursLimit(),           schedule_.GetResetMode(),
                           schedule_.GetCostRateLimitFlags()};
    CCostLimitDlg dialog(app_, values, this);
    if (RunSub(dialog) != QDialog::Accepted) return;
    const CostLimitValues& edited = dialog.Values();
    schedule_.setLimitType(edited.limitType);
    schedule_.setCostLimit(edited.costLimit);
    schedule_.setHoursLimit(edited.hoursLimit);
    schedule_.setResetMode(edited.resetMode);
    schedule_.setCostRateLimitFlags(edited.countedBands);
    if (dialog.ResetRequested()) {
        schedule_.setTotalCost(0.0f);
        schedule_.setTotalHours(TimeSpan());
        // Zeroed totals go to the store at once, unlike the limits above, which wait for Apply or
        // OK; cancelling this dialog later does not bring the old totals back.
        RateSchedule::WriteLimitTotals(app_.GetStore(), line_, SelectedKey(), 0.0f, TimeSpan());
    }
    SetChanged();
}

void CCallDetailsDlg::OnChangeKeyColours() {
    CPickColoursDlg dialog(app_, this);
    dialog.SetColours(colours_);
    if (RunSub(dialog) != QDialog::Accepted) return;
    colours_ = dialog.Colours();
    // Colours are stored straight away and are not part of the schedule, so Apply is not enabled
    // and Cancel does not undo them.
    SaveKeyColours(app_.GetStore(), colours_);
    update();
    for (QWidget* widget : bars_) widget->update();
    for (QWidget* widget : keys_) widget->update();
}

// Geometry is relative to the dialog, as are the mouse positions these rectangles are tested
// against. They are read afresh on each call, so they follow the widgets if these move.
std::array<ChartRect, kDaysPerWeek> CCallDetailsDlg::BarRects() const {
    std::array<ChartRect, kDaysPerWeek> rects;
    for (int day = 0; day < kDaysPerWeek; ++day) rects[day] = ToChart(bars_[day]->geometry());
    return rects;
}

std::array<ChartRect, kBandCount> CCallDetailsDlg::KeyRects() const {
    std::array<ChartRect, kBandCount> rects;
    for (int band = 0; band < kBandCount; ++band) rects[band] = ToChart(keys_[band]->geometry());
    return rects;
}

// Brings the instruction, the status line and the spoken description into step with tool_. Call it
// after each change of the tool's state, as nothing else refreshes them.
void CCallDetailsDlg::ShowTexts() {
    instruction_->setText(QString::fromUtf8(tool_.instruction()));
    status_->setText(qs(tool_.status()));
    status_->setVisible(tool_.statusShown());
    SpeakChart();
}

void CCallDetailsDlg::SpeakChart() {
    std::string drawing;
    if (tool_.state() == RangeTool::State::WaitingForStart ||
        tool_.state() == RangeTool::State::WaitingForEnd) {
        // The status without its trailing separator: "Peak Rate: Mon 0800".
        drawing = tool_.status();
        // A status of "Peak Rate: Mon 0800 - " is cut to "Peak Rate: Mon 0800" and then gains ",
        // choose the end. ".
        while (!drawing.empty() && (drawing.back() == ' ' || drawing.back() == '-'))
            drawing.pop_back();
        drawing += tool_.state() == RangeTool::State::WaitingForStart ? " choose the start. "
                                                                      : ", choose the end. ";
    }
    chart_->setAccessibleDescription(qs(CursorText(cursor_) + ". " + drawing + kChartHelp));
}

// Away from the bars there is no hit, and the last time shown stays.
void CCallDetailsDlg::TrackCursor(QPoint at) {
    if (const auto hit = ChartHitAt(BarRects(), at.x(), at.y()))
        timeAtCursor_->setText(qs(SlotTimeText(hit->slot)));
}

// The tool's state decides what a click can hit: only the key squares while idle, only the bars
// once a band is chosen. A click on a key square during a drawing therefore changes nothing.
void CCallDetailsDlg::ClickChart(QPoint at) {
    TrackCursor(at);
    if (tool_.state() == RangeTool::State::Idle) {
        if (const auto band = KeyHitAt(KeyRects(), at.x(), at.y()))
            PickKey(*band);
        else
            ShowTexts();
        return;
    }
    if (const auto hit = ChartHitAt(BarRects(), at.x(), at.y())) PickSlot(*hit);
}

void CCallDetailsDlg::PickKey(RateBand band) {
    tool_.ClickKey(band);
    ShowTexts();
}

void CCallDetailsDlg::PickSlot(DaySlot at) {
    // Space or Enter on the chart gets here even when no band has been chosen, and must not start
    // a range then.
    if (tool_.state() == RangeTool::State::Idle) return;
    const bool complete = tool_.ClickBar(at);
    // The texts are refreshed before the Apply Range dialog opens, so they already show the
    // completed range behind it.
    ShowTexts();
    if (complete) ApplyDrawnRange();
}

void CCallDetailsDlg::MoveChartCursor(DaySlot to) {
    cursor_ = to;
    timeAtCursor_->setText(qs(SlotTimeText(to.slot)));
    SpeakChart();
    RepaintChart();
}

// The arrow heads are painted by the chart panel and the slot outline by the bars, so both need a
// repaint. Updating all the bars also clears the outline from the day the cursor has left.
void CCallDetailsDlg::RepaintChart() {
    chart_->update();
    for (QWidget* bar : bars_) bar->update();
}

bool CCallDetailsDlg::ChartKey(const QKeyEvent& event) {
    static const std::pair<int, CursorMove> kMoves[] = {
        {Qt::Key_Left, CursorMove::PreviousDay},    {Qt::Key_Right, CursorMove::NextDay},
        {Qt::Key_Up, CursorMove::PreviousSlot},     {Qt::Key_Down, CursorMove::NextSlot},
        {Qt::Key_PageUp, CursorMove::TwoHoursBack}, {Qt::Key_PageDown, CursorMove::TwoHoursOn},
        {Qt::Key_Home, CursorMove::DayStart},       {Qt::Key_End, CursorMove::DayEnd},
    };
    for (const auto& [key, move] : kMoves) {
        if (event.key() != key) continue;
        MoveChartCursor(MoveCursor(cursor_, move));
        return true;
    }
    // The digit keys have consecutive codes, so Key_3 gives index 2, the Weekend band.
    if (event.key() >= Qt::Key_1 && event.key() < Qt::Key_1 + kBandCount) {
        // As a click on that key square: a band is chosen only when idle.
        PickKey(kAllBands[event.key() - Qt::Key_1]);
        return true;
    }
    if (IsPressKey(event.key())) {
        // As a click on the bar at the cursor.
        timeAtCursor_->setText(qs(SlotTimeText(cursor_.slot)));
        PickSlot(cursor_);
        return true;
    }
    // Tells the panel that the key was not used, Tab for example.
    return false;
}

void CCallDetailsDlg::ApplyDrawnRange() {
    const TimeRange range = tool_.range();
    CApplyRangeDlg dialog(app_, this);
    dialog.SetOptions(AvailableApplyChoices(range));
    if (RunSub(dialog) == QDialog::Accepted) {
        // One drawn range can become several, according to the choice taken, all in the same band.
        // They go into schedule_ only; the store waits for Apply or OK.
        for (TimeRange copy : RangeCopies(range, dialog.Choice()))
            schedule_.AddRange(tool_.band(), copy);
        // The bars are painted from the grid and not from the ranges, so it must be rebuilt before
        // the repaint.
        schedule_.BuildBandGrid();
        SetChanged();
        RepaintChart();
    }
    // Runs after Cancel in the Apply Range dialog too, so the drawing ends either way and only the
    // changes to the schedule are skipped.
    tool_.Finish();
    ShowTexts();
}

void CCallDetailsDlg::CancelDrawing() {
    tool_.Cancel();
    ShowTexts();
}

void CCallDetailsDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The half-hour lines across the chart, showing between the bars.
    const QRect monday = bars_.front()->geometry();
    const QRect sunday = bars_.back()->geometry();
    const ChartRect chart = ToChart(monday);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Starting at 1 leaves out the top edge, and the bottom edge is never reached: 47 lines for 48
    // slots. SlotTop also places the bars' fills, so the lines meet the slot edges. They are
    // painted on the dialog itself, beneath its child widgets.
    for (int i = 1; i < kSlotsPerDay; ++i) {
        const int y = SlotTop(chart, i);
        painter.drawLine(monday.left() - 4, y, sunday.right() + 4, y);
    }
}

// Handles presses that reach the dialog itself; a right press on a child is taken by eventFilter
// first.
void CCallDetailsDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        CancelDrawing();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        ClickChart(event->position().toPoint());
        return;
    }
    QDialog::mousePressEvent(event);
}

void CCallDetailsDlg::mouseMoveEvent(QMouseEvent* event) {
    TrackCursor(event->position().toPoint());
    QDialog::mouseMoveEvent(event);
}

// QDialog answers Esc with reject(), so the key must not reach the base class.
void CCallDetailsDlg::keyPressEvent(QKeyEvent* event) {
    // Esc never closes the dialog; it stops a drawing.
    if (event->key() == Qt::Key_Escape) {
        CancelDrawing();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CCallDetailsDlg::eventFilter(QObject* watched, QEvent* event) {
    // The cursor shows while the chart has the keyboard focus.
    if (watched == chart_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        RepaintChart();
    // Returning true ends the event here; otherwise the child would still act on the right press,
    // or pass it up for a second cancel.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        CancelDrawing();
        return true;
    }
    if (event->type() == QEvent::ContextMenu) return true;
    // Esc is taken before the child sees it, except for the call type list, which gets the key
    // itself.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && watched != list_) {
        CancelDrawing();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// accept() and reject() both end here. A sub-dialog still open is rejected first, so that its
// modal loop in RunSub can return rather than outlast this dialog.
void CCallDetailsDlg::done(int result) {
    if (sub_) sub_->reject();
    QDialog::done(result);
}

} // namespace tollwick
