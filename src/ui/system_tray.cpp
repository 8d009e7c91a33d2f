/*
 * Keeps a QSystemTrayIcon alive only between a successful Create and the next Destroy, and turns
 * Qt's activation reasons into the class's own mouseEvent signal. The icon pointer is the single
 * on/off state: SetTooltipText and Destroy do nothing while it is null. An override shared by the
 * whole file can replace the desktop's answer on whether there is a tray.
 */
#include "ui/system_tray.h"

#include <QSystemTrayIcon>

#include "ui/tray_tip.h"

namespace tollwick {

namespace {
int availabilityForTesting = -1;
} // namespace

CSystemTray::CSystemTray(QObject* parent) : QObject(parent) {}

CSystemTray::~CSystemTray() { Destroy(); }

bool CSystemTray::IsTrayAvailable() {
    if (availabilityForTesting >= 0) return availabilityForTesting == 1;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CSystemTray::SetAvailabilityForTesting(int available) { availabilityForTesting = available; }

bool CSystemTray::Create(const QString& tip, const QIcon& icon, int id) {
    // Any earlier icon goes first, so a second Create never leaves two; if no tray is found, the
    // old icon is gone as well.
    Destroy();
    if (!IsTrayAvailable()) return false;
    icon_ = new QSystemTrayIcon(icon, this);
    icon_->setObjectName(QStringLiteral("trayIcon"));
    id_ = id;
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                case QSystemTrayIcon::Trigger: Q_EMIT mouseEvent(MouseEvent::LeftClick); break;
                case QSystemTrayIcon::DoubleClick:
                    Q_EMIT mouseEvent(MouseEvent::LeftDoubleClick);
                    break;
                case QSystemTrayIcon::Context: Q_EMIT mouseEvent(MouseEvent::RightButtonUp); break;
                case QSystemTrayIcon::MiddleClick:
                    Q_EMIT mouseEvent(MouseEvent::MiddleClick);
                    break;
                case QSystemTrayIcon::Unknown: break;
                }
            });
    SetTooltipText(tip);
    icon_->show();
    return true;
}

void CSystemTray::SetTooltipText(const QString& tip) {
    if (!icon_) return;
    tip_ = QString::fromStdString(CutTrayTip(tip.toStdString()));
    icon_->setToolTip(tip_);
}

void CSystemTray::Destroy() {
    if (!icon_) return;
    icon_->hide();
    delete icon_;
    // The null pointer marks the tray as disabled and keeps the destructor's Destroy from deleting
    // twice.
    icon_ = nullptr;
}

} // namespace tollwick
