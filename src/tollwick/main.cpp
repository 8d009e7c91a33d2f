#include <QApplication>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/pictures.h"
#include "platform/locale_text.h"
#include "tollwick/run_tollwick.h"

int main(int argc, char** argv) {
    // --help and --version are answered before anything needs a display.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const auto status = tollwick::AnswerCommandLine(tollwick::ParseCommandLine(arguments)))
        return *status;
    // The user's locale for dates and money, as the tools have it (Qt sets it
    // only on Unix).
    tollwick::UseUserLocale();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tollwick"));
    QApplication::setOrganizationName(QStringLiteral("Brackwater"));
    QApplication::setApplicationVersion(QStringLiteral(TOLLWICK_VERSION));
    // The desktop matches the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brackwater.Tollwick"));
    tollwick::TollwickIcon();
    return tollwick::RunTollwick(application);
}
