#pragma once
// The tray icon: created, given a tool-tip, destroyed. Mouse events over it
// are handed to the window that created it.

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace tollwick {

class CSystemTray : public QObject {
    Q_OBJECT
public:
    enum class MouseEvent { LeftClick, LeftDoubleClick, RightButtonUp, MiddleClick };

    explicit CSystemTray(QObject* parent = nullptr);
    ~CSystemTray() override;

    // Puts the icon into the tray with the tip. False (and disabled) when the
    // desktop has no tray at the moment.
    bool Create(const QString& tip, const QIcon& icon, int id);
    // Replaces the tip (cut to the tray's limit); nothing while disabled.
    void SetTooltipText(const QString& tip);
    // Removes the icon from the tray.
    void Destroy();

    bool IsEnabled() const { return icon_ != nullptr; }
    QString TooltipText() const { return tip_; }
    int Id() const { return id_; }
    QSystemTrayIcon* Icon() const { return icon_; }

    // Whether the desktop offers a tray now.
    static bool IsTrayAvailable();
    // Tests on a platform without a tray: 1 pretends there is one, 0 that
    // there is none, -1 asks the desktop again.
    static void SetAvailabilityForTesting(int available);

Q_SIGNALS:
    void mouseEvent(tollwick::CSystemTray::MouseEvent event);

private:
    QSystemTrayIcon* icon_ = nullptr;
    QString tip_;
    int id_ = 0;
};

} // namespace tollwick
