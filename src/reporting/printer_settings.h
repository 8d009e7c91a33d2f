#pragma once
// The chosen printer, kept across runs in "printer.prt".
//
// The file holds two blocks, each a 32-bit little-endian size and its bytes:
// the printer-mode block (printer name, paper, orientation, copies, colour
// mode, duplex) and the printer-names block (driver, printer and port names).
// Either block may be missing; a file whose one block reads as a mode block
// is taken as such. A file that is short, damaged or not ours gives nothing
// (the default printer); reading never goes past the file's bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tollwick {

inline constexpr const char* kPrinterSettingsFileName = "printer.prt";
// Larger files are not ours: they are not read.
inline constexpr size_t kMaxPrinterSettingsBytes = 64 * 1024;

struct PrinterSettings {
    enum class Orientation : uint32_t { Portrait = 0, Landscape = 1 };
    enum class ColorMode : uint32_t { Grayscale = 0, Color = 1 };
    enum class Duplex : uint32_t { None = 0, LongSide = 1, ShortSide = 2, Auto = 3 };

    std::string printerName;
    uint32_t paper = 0; // page size id of the print system (Letter = 0, A4 = 7)
    Orientation orientation = Orientation::Portrait;
    uint32_t copies = 1; // 1..9999
    ColorMode colorMode = ColorMode::Color;
    Duplex duplex = Duplex::None;
    // The printer-names block.
    std::string driverName = "CUPS";
    std::string portName;

    bool operator==(const PrinterSettings&) const = default;
};

std::string EncodePrinterSettings(const PrinterSettings& settings);
std::optional<PrinterSettings> DecodePrinterSettings(std::string_view bytes);

// AppDataDir()/printer.prt.
std::string DefaultPrinterSettingsPath();

// Nothing when the file is missing, unreadable, too large or not whole.
std::optional<PrinterSettings> ReadPrinterSettingsFile(const std::string& path);
// Replaces the file whole (mode 0600); false on failure.
bool WritePrinterSettingsFile(const std::string& path, const PrinterSettings& settings);

} // namespace tollwick
