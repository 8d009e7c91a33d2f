#include "app/splash_wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include "app/idle_memory.h"
#include "app/pictures.h"

namespace tollwick {
namespace {

QPointer<CSplashWnd> current;

} // namespace

QString SplashCreditText() {
    return QStringLiteral("Tollwick version " TOLLWICK_VERSION
                          "  -  dial-up call costs at a glance");
}

CSplashWnd::CSplashWnd(const QString& picture, int displayMs)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      pictureName_(picture), displayMs_(displayMs) {
    setObjectName(QString::fromLatin1(kSplashObjectName));
    setAccessibleName(QStringLiteral("Tollwick"));
    // Shown without being activated, so whatever has the keyboard keeps it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CSplashWnd::HideSplashWindow);
}

CSplashWnd::~CSplashWnd() {
    if (!qApp) return;
    qApp->removeEventFilter(this);
    // The picture and the window's backing store are gone once this returns:
    // their pages go back to the system, and with them the font engines the
    // credit line was drawn with (the tray draws no text).
    QTimer::singleShot(0, qApp, [] { ReleaseStartUpMemory(); });
}

const QPixmap& CSplashWnd::Picture() {
    if (picture_.isNull()) picture_ = LoadPicture(pictureName_);
    return picture_;
}

bool CSplashWnd::ShowSplash() {
    const QSize size = PictureSize(pictureName_);
    if (!size.isValid()) return false;
    setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size);
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    show();
    repaint();
    // Keys pressed in any Tollwick window close the splash.
    qApp->installEventFilter(this);
    timer_.start(displayMs_);
    return true;
}

CSplashWnd* CSplashWnd::Create(const QString& picture, int displayMs) {
    auto* splash = new CSplashWnd(picture, displayMs);
    if (!splash->ShowSplash()) {
        delete splash;
        return nullptr;
    }
    current = splash;
    return splash;
}

CSplashWnd* CSplashWnd::Current() { return current.data(); }

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), Picture());
    // The default font and text colour, transparent background, one line
    // 10 pixels above the bottom edge.
    painter.setFont(QApplication::font());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(painter.font());
    const int top = height() - metrics.height() - 10;
    painter.drawText(20, top + metrics.ascent(), SplashCreditText());
}

void CSplashWnd::mousePressEvent(QMouseEvent* event) {
    event->accept();
    HideSplashWindow();
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        HideSplashWindow();
        return true; // the key only closes the splash
    }
    return QWidget::eventFilter(watched, event);
}

void CSplashWnd::HideSplashWindow() {
    if (closing_) return;
    closing_ = true;
    timer_.stop();
    qApp->removeEventFilter(this);
    close(); // deletes the window
}

} // namespace tollwick
