#pragma once
// Printing the report grid, page setup and the application's chosen printer.

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "reporting/printer_settings.h"

class QDialog;
class QPrinter;
class QWidget;

namespace tollwick {

class ReportGridModel;
class CGridCtrl;

// The printer chosen in the print and page-setup dialogs, for the life of the
// application. Read from the settings file on first use; a printer that no
// longer exists is forgotten (the default printer is used). Written at once
// whenever a dialog hands back a printer.
class ApplicationPrinter {
public:
    static ApplicationPrinter& Instance();

    // Reads the file (again); the settings stay absent when it gives none.
    void Load(const std::string& path = DefaultPrinterSettingsPath());
    // Writes the file when a printer is held; false when that fails.
    bool Save() const;

    const std::optional<PrinterSettings>& Settings() const { return settings_; }
    void Forget() { settings_.reset(); }

    // The held printer's settings onto a printer (nothing when none is held).
    void ApplyTo(QPrinter& printer) const;
    // Takes a real printer's settings (not a file's) and saves them.
    void TakeFrom(const QPrinter& printer);

private:
    std::string path_;
    bool loaded_ = false;
    std::optional<PrinterSettings> settings_;
    void EnsureLoaded();
};

// Runs the print and page-setup dialogs; tests replace it.
using PrinterDialogRunner = std::function<int(QDialog& dialog)>;
void SetPrinterDialogRunner(PrinterDialogRunner runner);

// Prints every row of the grid in pages, the columns fitted to the paper:
// a bold header (the caption centred, "Tollwick" right, a rule under it) and
// footer (a rule, "Page n of m" left, the date and time right). Returns the
// page count, 0 when the job could not start or broke off (then aborted). A
// closing line (the totals) follows the last row in bold.
int PrintReportPages(QPrinter& printer, const CGridCtrl& grid, const QString& caption,
                     const QString& closingLine = {});

// The print dialog (all pages only) and, when confirmed, the print job
// "Tollwick"; the printer chosen is kept. A system without a printer and a
// job that fails are told in a "Print Error" box; false unless printed.
bool RunPrintJob(QWidget* owner, const CGridCtrl& grid, const QString& caption,
                 const QString& closingLine = {});
// The page-setup dialog with the margins fixed; the printer chosen is kept.
int RunPageSetup(QWidget* owner);

} // namespace tollwick
