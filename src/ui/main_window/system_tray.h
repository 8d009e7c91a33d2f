#pragma once
// The tray icon: created, given a tool-tip, destroyed. Mouse events over it
// are handed to the window that created it. Under an XEmbed tray the window
// sees clicks; under a StatusNotifierItem host (Plasma, GNOME with
// AppIndicator, Xfce, LXQt, every Wayland panel) the host reports one
// activation and shows the menu the icon exports.

#include <QIcon>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;

namespace tollwick {

class CSystemTray : public QObject {
    Q_OBJECT
public:
    // Activate: a StatusNotifierItem host's activation (its click), which
    // stands for the double click of an XEmbed tray.
    enum class MouseEvent { LeftClick, LeftDoubleClick, RightButtonUp, MiddleClick, Activate };

    explicit CSystemTray(QObject* parent = nullptr);
    ~CSystemTray() override;

    // Puts the icon into the tray with the tip. False (and disabled) when the
    // desktop has no tray at the moment.
    bool Create(const QString& tip, const QIcon& icon, int id);
    // Replaces the tip (cut to the tray's limit); nothing while disabled.
    void SetTooltipText(const QString& tip);
    // A passing message from the icon: the tray's balloon, which under a
    // StatusNotifierItem host is a desktop notification. Nothing while disabled.
    void ShowNotification(const QString& title, const QString& text);
    // Removes the icon from the tray.
    void Destroy();

    bool IsEnabled() const { return icon_ != nullptr; }
    // Whether the icon is in a tray now: the tray it was put in may have gone
    // away (a panel that crashed) and may come back.
    bool IsInTray() const;
    // Whether the icon lives with a StatusNotifierItem host: the host shows
    // the exported menu itself and sends no double click.
    bool UsesStatusNotifier() const { return statusNotifier_; }
    // The menu the icon exports to a StatusNotifierItem host; borrowed.
    void SetExportedMenu(QMenu* menu);
    QString TooltipText() const { return tip_; }
    int Id() const { return id_; }
    QSystemTrayIcon* Icon() const { return icon_; }

    // Whether the desktop offers a tray now.
    static bool IsTrayAvailable();
    // Tests on a platform without a tray: 1 pretends there is one, 0 that
    // there is none, -1 asks the desktop again.
    static void SetAvailabilityForTesting(int available);
    // Whether a StatusNotifierItem watcher with a host is on the session bus:
    // Qt then exports the icon over D-Bus instead of embedding it.
    static bool StatusNotifierHostPresent();
    // Tests: 1 pretends a host is present, 0 that none is, -1 asks the bus.
    static void SetStatusNotifierForTesting(int present);

Q_SIGNALS:
    void mouseEvent(tollwick::CSystemTray::MouseEvent event);

private:
    void WatchStatusNotifierHost();

    QSystemTrayIcon* icon_ = nullptr;
    QDBusServiceWatcher* hostWatch_ = nullptr; // the watcher's comings and goings
    bool hostPresent_ = false;
    QString tip_;
    int id_ = 0;
    bool statusNotifier_ = false;
};

} // namespace tollwick
