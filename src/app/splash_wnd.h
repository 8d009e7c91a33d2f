#pragma once
// The splash window: the product picture with a credit and version line,
// shown at start-up for a few seconds. It never takes the keyboard from
// another program; a key pressed in Tollwick or a click on it closes it at
// once, and it frees itself when it closes.

#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace tollwick {

inline constexpr const char* kSplashPicture = ":/tollwick/splash.png";
inline constexpr int kSplashMs = 5000;
inline constexpr const char* kSplashObjectName = "splashWindow";

// The credit line drawn on the splash.
QString SplashCreditText();

class CSplashWnd : public QWidget {
    Q_OBJECT

public:
    CSplashWnd(const QString& picture, int displayMs);
    ~CSplashWnd() override;

    // Centres the window at the picture's size, shows it and starts the
    // timer; the picture is decoded when the window is first painted, so that
    // the steps after the splash need not wait for it. False when the picture
    // cannot be read: nothing is shown.
    bool ShowSplash();

    // The splash for start-up; nullptr when it could not be shown. It frees
    // itself when it closes.
    static CSplashWnd* Create(const QString& picture = QString::fromLatin1(kSplashPicture),
                              int displayMs = kSplashMs);
    // The splash on screen now, or nullptr.
    static CSplashWnd* Current();

    // The picture, decoded on first use.
    const QPixmap& Picture();
    bool IsTimerRunning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HideSplashWindow();

    QString pictureName_;
    int displayMs_;
    QPixmap picture_;
    QTimer timer_;
    bool closing_ = false;
};

} // namespace tollwick
