/*
 * Turns a window into a numeric help context, and the context into a local HTML file for the
 * desktop to open. HelpContextOf finds the context by walking up from a widget; HelpUrl turns it
 * into a file URL by way of HelpPageFor, and ShowHelp opens that. Both lookups read the table
 * kPages.
 */
#include "app/help.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace tollwick {
namespace {

struct HelpPage {
    int dialogId;
    const char* className; // the window's class, for windows that do not tell their number
    const char* page;
};

// Lookups take the first matching row, so numbers and class names must stay unique.
constexpr HelpPage kPages[] = {
    {100, "CAboutDlg", "about.html"},
    {102, "CTollwickDlg", "main-window.html"},
    {131, "CConnectionStatusDlg", "connection-status.html"},
    {133, "CCallDetailsDlg", "call-details.html"},
    {136, "COtherCallTypesDlg", "other-call-types.html"},
    {137, "CInputDlg", "input-prompt.html"},
    {138, "CApplyRangeDlg", "apply-range.html"},
    {140, "CPickColoursDlg", "pick-colours.html"},
    {141, "CPhoneEntryManagerDlg", "phone-entry-manager.html"},
    {142, "CPhoneLineManagerDlg", "phone-line-manager.html"},
    {144, "CUndeletePhoneLinesDlg", "undelete-phone-lines.html"},
    {147, "CConnectionSummaryDlg", "connection-summary.html"},
    {149, "CCostBreakdownDlg", "cost-breakdown.html"},
    {153, "CSettingsDlg", "settings.html"},
    {155, "CCostLimitDlg", "cost-limit.html"},
};

} // namespace

QString HelpPageFor(int context) {
    // Context 131203 is 0x20000 (131072) + 131 and gives connection-status.html.
    for (const HelpPage& p : kPages)
        if (context == kHelpContextBase + p.dialogId) return QString::fromLatin1(p.page);
    return {};
}

int HelpContextOf(const QWidget* window) {
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        bool ok = false;
        // An unset property leaves ok false, and the class name is tried instead.
        const int id = w->property(kDialogIdProperty).toInt(&ok);
        if (ok && id > 0) return kHelpContextBase + id;
        QString name = QString::fromLatin1(w->metaObject()->className());
        // Drops a namespace: in "tollwick::CAboutDlg" the last colon is at 9, so mid(10) is left.
        // Without a colon lastIndexOf gives -1, and mid(0) keeps the whole name.
        name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
        for (const HelpPage& p : kPages)
            if (name == QLatin1String(p.className)) return kHelpContextBase + p.dialogId;
        // The search ends at the nearest window, so a dialog without a number does not take its
        // parent window's help.
        if (w->isWindow()) break;
    }
    return 0;
}

QUrl HelpUrl(const QString& helpDirectory, int context) {
    if (helpDirectory.isEmpty()) return {};
    const QDir dir(helpDirectory);
    const QString page = HelpPageFor(context);
    // A known page that is missing on disk falls through to the contents page, as an unknown
    // context does.
    if (!page.isEmpty() && QFileInfo(dir.filePath(page)).isFile())
        return QUrl::fromLocalFile(dir.absoluteFilePath(page));
    const QString contents = QString::fromLatin1(kHelpContents);
    if (QFileInfo(dir.filePath(contents)).isFile())
        return QUrl::fromLocalFile(dir.absoluteFilePath(contents));
    return {};
}

bool ShowHelp(const QString& helpDirectory, int context) {
    const QUrl url = HelpUrl(helpDirectory, context);
    if (url.isEmpty()) return false;
    return QDesktopServices::openUrl(url);
}

QWidget* HelpRequestWindow(QWidget* fallback) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return fallback;
}

} // namespace tollwick
