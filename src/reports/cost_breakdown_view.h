#pragma once
// The cost breakdown chart: one row per rate band, a bar per segment of the
// call with its cost, the date and time upright at every boundary.

#include <QFont>
#include <QWidget>

#include "calllog/call_record.h"
#include "costing/key_colours.h"
#include "reporting/cost_breakdown_layout.h"

namespace tollwick {

class CCostBreakdownView : public QWidget {
    Q_OBJECT
public:
    explicit CCostBreakdownView(QWidget* parent = nullptr);

    // Borrowed: the record stays the caller's while the view shows it.
    void SetRecord(const CallRecord* record);
    void SetKeyColours(const KeyColours& colours);
    // Measures the texts and lays the chart out for the current size; upright
    // labels too long for the height are written smaller.
    void OnInitialUpdate();

    const CostBreakdownLayout& Layout() const { return layout_; }
    const ChartMetrics& Metrics() const { return metrics_; }
    const QFont& HorizontalFont() const { return horizontalFont_; }
    const QFont& UprightFont() const { return uprightFont_; }

    // The serif the chart's labels are written in: "Times New Roman" at 16
    // pixels, else the closest serif installed.
    static QFont ChartFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Length and thickness of the upright labels in the upright font.
    void MeasureUprightLabels(const DateTimeLabels& sample);
    void drawUprightLabels(class QPainter& painter, int x, DateTime time) const;

    const CallRecord* record_ = nullptr;
    KeyColours colours_ = kDefaultKeyColours;
    QFont horizontalFont_;
    QFont uprightFont_;
    ChartMetrics metrics_;
    CostBreakdownLayout layout_;
};

} // namespace tollwick
