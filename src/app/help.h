#pragma once
// Help: HTML pages, one per window, opened in the desktop's browser. A help
// context is 0x20000 plus the window's resource number, which a window tells
// through the "tollwickDialogId" property or is known by from its class.

#include <QString>
#include <QUrl>

class QWidget;

namespace tollwick {

inline constexpr int kHelpContextBase = 0x20000;
inline constexpr const char* kDialogIdProperty = "tollwickDialogId";
inline constexpr const char* kHelpContents = "index.html";

// The page of a help context ("" for an unknown one).
QString HelpPageFor(int context);

// The window's help context: its resource number plus 0x20000, or 0 when it
// has none.
int HelpContextOf(const QWidget* window);

// The page to open for the context in the help folder: its own page, else the
// contents page; an empty URL when there are no pages at all.
QUrl HelpUrl(const QString& helpDirectory, int context);

// Opens the context's page in the desktop's browser; false when there is
// nothing to open or the browser could not be started. Reports nothing.
bool ShowHelp(const QString& helpDirectory, int context);

// The window a help request is about: the active modal dialog, else the
// active window, else the fallback.
QWidget* HelpRequestWindow(QWidget* fallback);

} // namespace tollwick
