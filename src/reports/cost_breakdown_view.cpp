#include "reports/cost_breakdown_view.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

#include "costing/currency.h"
#include "costing/rate_band.h"
#include "ui/tariffs/key_colour.h"

namespace tollwick {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The sample date-time whose labels are the longest the locale writes.
constexpr int kSampleYear = 8888;

// The smallest the upright labels are made so that long ones leave the rows
// room for the band names.
constexpr int kSmallestUprightPixels = 9;

// The height of the line a label is laid out in. Characters the chart font
// lacks (a Japanese date's) come from another font, whose line may be taller
// than the chart font's own.
int LineHeight(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return 0;
    return qRound(line.ascent()) + qRound(line.descent());
}

} // namespace

CCostBreakdownView::CCostBreakdownView(QWidget* parent) : QWidget(parent) {
    setObjectName("costBreakdownChart");
    setAccessibleName("Cost breakdown chart");
    setMouseTracking(true);
    horizontalFont_ = ChartFont();
    uprightFont_ = ChartFont();
}

QFont CCostBreakdownView::ChartFont() {
    QFont font;
    // Families are tried in this order, ending with the generic serif, so a system without the
    // first still gets a similar face.
    font.setFamilies({"Times New Roman", "Liberation Serif", "Tinos", "DejaVu Serif", "serif"});
    font.setStyleHint(QFont::Serif, QFont::PreferQuality);
    // A size in pixels, not points, keeps the text the same height at any screen resolution
    // setting.
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    return font;
}

// Only stores the pointer: the old layout stays until OnInitialUpdate is called.
void CCostBreakdownView::SetRecord(const CallRecord* record) { record_ = record; }

void CCostBreakdownView::SetKeyColours(const KeyColours& colours) { colours_ = colours; }

void CCostBreakdownView::MeasureUprightLabels(const DateTimeLabels& sample) {
    const QFontMetrics upright(uprightFont_);
    metrics_.timeLabelLength = std::max(upright.horizontalAdvance(Text(sample.date)),
                                        upright.horizontalAdvance(Text(sample.time)));
    metrics_.timeLabelThickness =
        std::max({upright.height(), LineHeight(Text(sample.date), uprightFont_),
                  LineHeight(Text(sample.time), uprightFont_)});
}

void CCostBreakdownView::OnInitialUpdate() {
    const QFontMetrics horizontal(horizontalFont_);
    int labelWidth = 0;
    for (RateBand band : kAllBands)
        labelWidth =
            std::max(labelWidth, horizontal.horizontalAdvance(Text(std::string(BandName(band)))));
    const DateTimeLabels sample =
        SplitDateTimeText(DateTimeText(DateTime::fromFields(kSampleYear, 12, 28, 12, 38, 38)));
    metrics_.labelWidth = labelWidth;
    metrics_.width = width();
    metrics_.height = height();
    uprightFont_ = ChartFont();
    MeasureUprightLabels(sample);
    // Labels as long as a Japanese date's would leave rows lower than the band
    // names in a chart of the dialog's height: they are written smaller.
    while (uprightFont_.pixelSize() > kSmallestUprightPixels &&
           (metrics_.height - metrics_.timeLabelLength - 8) / 4 < horizontal.height()) {
        uprightFont_.setPixelSize(uprightFont_.pixelSize() - 1);
        MeasureUprightLabels(sample);
    }
    layout_ = LayoutCostBreakdown(record_, metrics_);
    // What a screen reader speaks for the chart: each bar's band and cost.
    QStringList bars;
    for (const ChartBar& bar : layout_.bars)
        bars << QString("%1: %2").arg(Text(std::string(BandName(bar.band))),
                                      Text(CurrencyText(bar.cost)));
    setAccessibleDescription(bars.join("; "));
    update();
}

void CCostBreakdownView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize event that brings the size already laid out for is passed over, which saves
    // measuring everything again.
    if (width() != metrics_.width || height() != metrics_.height) OnInitialUpdate();
}

void CCostBreakdownView::drawUprightLabels(QPainter& painter, int x, DateTime time) const {
    const DateTimeLabels labels = SplitDateTimeText(DateTimeText(time));
    const int k = metrics_.timeLabelThickness;
    const int baseY = metrics_.timeLabelLength + 4;
    painter.setFont(uprightFont_);
    const auto draw = [&](int left, const std::string& text) {
        painter.save();
        painter.translate(left, baseY);
        painter.rotate(-90); // text runs bottom to top, its cell to the right
        // One line: a Japanese date may otherwise break between its characters.
        painter.drawText(QRect(0, 0, metrics_.timeLabelLength, k),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text(text));
        painter.restore();
    };
    draw(x - k, labels.date);
    draw(x, labels.time);
}

void CCostBreakdownView::paintEvent(QPaintEvent*) {
    if (!record_) return;
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QColor windowText = palette().color(QPalette::WindowText);

    // Lines and texts that are not the user's band colours follow the palette.
    painter.setPen(windowText);
    if (!layout_.boundaries.empty())
        drawUprightLabels(painter, layout_.boundaries.front().x, layout_.boundaries.front().time);

    for (std::size_t i = 0; i < layout_.bars.size(); ++i) {
        const ChartBar& bar = layout_.bars[i];
        const QColor fill =
            bar.band < kBandCount ? KeyColour(colours_[bar.band]) : QColor(128, 128, 128);
        const QRect rect(QPoint(bar.rect.left, bar.rect.top),
                         QPoint(bar.rect.right - 1, bar.rect.bottom - 1));
        painter.setPen(QPen(windowText, 0));
        painter.setBrush(fill);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));

        painter.save();
        painter.setClipRect(rect);
        painter.setFont(font());
        painter.setPen(QColor(255 - fill.red(), 255 - fill.green(), 255 - fill.blue()));
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, Text(CurrencyText(bar.cost)));
        painter.restore();
    }

    painter.setPen(windowText);
    for (std::size_t i = 1; i < layout_.boundaries.size(); ++i) {
        const ChartBoundary& b = layout_.boundaries[i];
        if (b.labelled) drawUprightLabels(painter, b.x, b.time);
        if (b.dotted) {
            painter.save();
            painter.setPen(QPen(windowText, 0, Qt::DotLine));
            const int top = metrics_.timeLabelLength + 8;
            painter.drawLine(b.x, top, b.x, top + 4 * layout_.rowHeight);
            painter.restore();
        }
    }

    painter.setFont(horizontalFont_);
    painter.setPen(windowText);
    for (int r = 0; r < kBandCount; ++r) {
        const ChartRect& n = layout_.bandNameRects[r];
        const QRect rect(QPoint(n.left, n.top), QPoint(n.right - 1, n.bottom - 1));
        // Kept to its row, however low the rows are.
        painter.save();
        painter.setClipRect(rect);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine,
                         Text(std::string(BandName(static_cast<uint8_t>(r)))));
        painter.restore();
    }
}

// A bar's start, end and cost on hover: the one place the times of a
// boundary whose labels had no room can still be read.
bool CCostBreakdownView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
        for (const ChartBar& bar : layout_.bars) {
            // Left and top count as inside, right and bottom do not, so where bars of 10 to 50 and
            // 50 to 90 meet, x 50 belongs to the second alone.
            if (pos.x() >= bar.rect.left && pos.x() < bar.rect.right && pos.y() >= bar.rect.top &&
                pos.y() < bar.rect.bottom) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                                   QString("%1 - %2: %3")
                                       .arg(Text(DateTimeText(bar.start)),
                                            Text(DateTimeText(bar.end)),
                                            Text(CurrencyText(bar.cost))),
                                   this);
                return true;
            }
        }
        // Away from the bars, a tip still open from an earlier one is taken down.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

} // namespace tollwick
