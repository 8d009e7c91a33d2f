/*
 * Wraps one QSystemTrayIcon and turns its activations into mouseEvent signals. Create decides
 * whether a StatusNotifierItem host is present, and that choice holds until Destroy: it selects
 * which events are sent, whether a menu is exported and how IsInTray finds its answer. With a
 * host, a bus watcher keeps the cached presence current; otherwise the desktop is asked each time.
 */
#include "ui/main_window/system_tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "ui/main_window/tray_tip.h"

#ifdef TOLLWICK_WITH_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#endif

namespace tollwick {

namespace {
// Negative values mean no override. Both settings are process-wide and affect every CSystemTray
// until set back.
int availabilityForTesting = -1;
int statusNotifierForTesting = -1;

#ifdef TOLLWICK_WITH_DBUS
constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";
// A bus that does not answer must not hold up the tray's creation.
constexpr int kBusTimeoutMs = 500;
#endif
constexpr int kNotificationMs = 15000; // how long a notification stays
} // namespace

CSystemTray::CSystemTray(QObject* parent) : QObject(parent) {}

CSystemTray::~CSystemTray() { Destroy(); }

bool CSystemTray::IsTrayAvailable() {
    if (availabilityForTesting >= 0) return availabilityForTesting == 1;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CSystemTray::SetAvailabilityForTesting(int available) { availabilityForTesting = available; }

void CSystemTray::SetStatusNotifierForTesting(int present) { statusNotifierForTesting = present; }

bool CSystemTray::StatusNotifierHostPresent() {
    if (statusNotifierForTesting >= 0) return statusNotifierForTesting == 1;
#ifdef TOLLWICK_WITH_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kWatcherService))) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(kWatcherService), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kWatcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kBusTimeoutMs);
    // An error reply, which is also what a timeout yields, counts as no host.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // Properties.Get returns its value wrapped in a D-Bus variant, hence the two steps of
    // unwrapping.
    return reply.arguments().front().value<QDBusVariant>().variant().toBool();
#else
    // Where there is no D-Bus the tray is the system's own.
    return false;
#endif
}

void CSystemTray::SetExportedMenu(QMenu* menu) {
    // This has an effect only after Create, and a new icon needs its menu set again. Without a
    // host no menu is attached; the right click is signalled instead.
    if (icon_ && statusNotifier_) icon_->setContextMenu(menu);
}

bool CSystemTray::IsInTray() const {
    if (!icon_) return false;
    if (!statusNotifier_) return IsTrayAvailable();
    if (statusNotifierForTesting >= 0) return statusNotifierForTesting == 1;
    return hostPresent_;
}

void CSystemTray::WatchStatusNotifierHost() {
    // Create calls this only after a host was found. The flag is set before the early return so
    // that a second Create refreshes it while reusing the existing watcher.
    hostPresent_ = true;
#ifdef TOLLWICK_WITH_DBUS
    if (hostWatch_ || statusNotifierForTesting >= 0) return;
    // Told by the bus, so that nothing asks it at every heartbeat.
    hostWatch_ =
        new QDBusServiceWatcher(QString::fromLatin1(kWatcherService), QDBusConnection::sessionBus(),
                                QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(hostWatch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // An empty new owner means the watcher service has left the bus. A new owner alone
                // is not enough, so the host is queried again.
                hostPresent_ = !owner.isEmpty() && StatusNotifierHostPresent();
            });
#endif
}

bool CSystemTray::Create(const QString& tip, const QIcon& icon, int id) {
    // Any earlier icon goes first, so a failed Create leaves the object disabled rather than
    // showing the old icon.
    Destroy();
    if (!IsTrayAvailable()) return false;
    // The mode must be known before the signals are connected and the menu is set, since both
    // depend on it.
    statusNotifier_ = StatusNotifierHostPresent();
    if (statusNotifier_) WatchStatusNotifierHost();
    icon_ = new QSystemTrayIcon(icon, this);
    icon_->setObjectName(QStringLiteral("trayIcon"));
    id_ = id;
    connect(
        icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                // Both kinds of tray report a click as Trigger; the mode tells a host's activation
                // from a plain left click.
                Q_EMIT mouseEvent(statusNotifier_ ? MouseEvent::Activate : MouseEvent::LeftClick);
                break;
            case QSystemTrayIcon::DoubleClick:
                Q_EMIT mouseEvent(MouseEvent::LeftDoubleClick);
                break;
            case QSystemTrayIcon::Context:
                // A host shows the exported menu itself.
                if (!statusNotifier_) Q_EMIT mouseEvent(MouseEvent::RightButtonUp);
                break;
            case QSystemTrayIcon::MiddleClick: Q_EMIT mouseEvent(MouseEvent::MiddleClick); break;
            case QSystemTrayIcon::Unknown: break;
            }
        });
    SetTooltipText(tip);
    icon_->show();
    return true;
}

void CSystemTray::SetTooltipText(const QString& tip) {
    if (!icon_) return;
    // The cut text is what is stored, so TooltipText returns what the icon was given.
    tip_ = QString::fromStdString(CutTrayTip(tip.toStdString()));
    icon_->setToolTip(tip_);
}

void CSystemTray::ShowNotification(const QString& title, const QString& text) {
    if (!icon_) return;
    icon_->showMessage(title, text, QSystemTrayIcon::Information, kNotificationMs);
}

void CSystemTray::Destroy() {
    // Create and the destructor call this unconditionally, so it must accept having no icon. The
    // bus watcher is kept for the next Create and goes with this object, its parent.
    if (!icon_) return;
    icon_->hide();
    delete icon_;
    icon_ = nullptr;
    statusNotifier_ = false;
}

} // namespace tollwick
