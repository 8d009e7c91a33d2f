#include "reporting/printer_settings.h"

#include "platform/owned_file.h"
#include "platform/paths.h"
#include "platform/standard_error.h"

namespace tollwick {
namespace {

constexpr uint32_t kModeMagic = 0x4D505754;  // "TWPM"
constexpr uint32_t kNamesMagic = 0x4E505754; // "TWPN"
constexpr uint32_t kMaxCopies = 9999;
constexpr uint32_t kMaxPaper = 1024;

void putU32(std::string& out, uint32_t v) {
    // Lowest byte first, whatever the machine's byte order: 0x0102 becomes the bytes 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void putString(std::string& out, std::string_view s) {
    putU32(out, static_cast<uint32_t>(s.size()));
    out += s;
}

void putBlock(std::string& out, const std::string& block) {
    putU32(out, static_cast<uint32_t>(block.size()));
    out += block;
}

// Reads fields from a byte range and fails, without moving, when one does
// not fit in what is left.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool atEnd() const { return pos_ == bytes_.size(); }
    bool u32(uint32_t& v) {
        // pos_ never passes the size, so this subtraction cannot wrap around, and comparing what
        // is left avoids a sum that could overflow.
        if (bytes_.size() - pos_ < 4) return false;
        v = 0;
        // Starts at the last byte so that the first ends up lowest. The unsigned cast keeps bytes
        // of 0x80 and above from being sign-extended over the others.
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes_[pos_ + i]);
        pos_ += 4;
        return true;
    }
    bool bytes(uint32_t n, std::string_view& out) {
        if (bytes_.size() - pos_ < n) return false;
        // The result is a view into the reader's source bytes, so it is valid only as long as they
        // are.
        out = bytes_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    bool string(std::string& out) {
        uint32_t n = 0;
        std::string_view s;
        if (!u32(n) || !bytes(n, s)) return false;
        out.assign(s);
        return true;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

// Fields carry no tags: readMode takes them by position, so the order here and there must change
// together.
std::string modeBlock(const PrinterSettings& s) {
    std::string b;
    putString(b, s.printerName);
    putU32(b, kModeMagic);
    putU32(b, s.paper);
    putU32(b, static_cast<uint32_t>(s.orientation));
    putU32(b, s.copies);
    putU32(b, static_cast<uint32_t>(s.colorMode));
    putU32(b, static_cast<uint32_t>(s.duplex));
    return b;
}

std::string namesBlock(const PrinterSettings& s) {
    std::string b;
    putU32(b, kNamesMagic);
    putString(b, s.driverName);
    putString(b, s.printerName);
    putString(b, s.portName);
    return b;
}

bool readMode(std::string_view block, PrinterSettings& s) {
    Reader in(block);
    uint32_t magic = 0, orientation = 0, colour = 0, duplex = 0;
    if (!in.string(s.printerName) || !in.u32(magic) || magic != kModeMagic || !in.u32(s.paper) ||
        !in.u32(orientation) || !in.u32(s.copies) || !in.u32(colour) || !in.u32(duplex))
        return false;
    // The ranges are checked before the casts below, so each enum only receives a value it
    // declares. Zero copies and an empty printer name are refused too.
    if (s.printerName.empty() || s.paper > kMaxPaper || orientation > 1 || s.copies == 0 ||
        s.copies > kMaxCopies || colour > 1 || duplex > 3)
        return false;
    s.orientation = static_cast<PrinterSettings::Orientation>(orientation);
    s.colorMode = static_cast<PrinterSettings::ColorMode>(colour);
    s.duplex = static_cast<PrinterSettings::Duplex>(duplex);
    return true; // a longer block may carry more of a later version
}

bool readNames(std::string_view block, PrinterSettings& s) {
    Reader in(block);
    uint32_t magic = 0;
    std::string printer;
    if (!in.u32(magic) || magic != kNamesMagic || !in.string(s.driverName) || !in.string(printer) ||
        !in.string(s.portName))
        return false;
    // Both blocks carry the printer name, and a mismatch rejects the pair. This needs readMode to
    // have filled s.printerName first.
    return printer == s.printerName;
}

} // namespace

std::string EncodePrinterSettings(const PrinterSettings& settings) {
    std::string out;
    putBlock(out, modeBlock(settings));
    putBlock(out, namesBlock(settings));
    return out;
}

std::optional<PrinterSettings> DecodePrinterSettings(std::string_view bytes) {
    Reader in(bytes);
    uint32_t modeSize = 0;
    std::string_view mode;
    PrinterSettings s;
    if (!in.u32(modeSize) || !in.bytes(modeSize, mode) || !readMode(mode, s)) return std::nullopt;
    // These stand when no names block follows; otherwise readNames overwrites both.
    s.driverName = "CUPS";
    s.portName.clear();
    if (in.atEnd()) return s; // the mode block alone
    uint32_t namesSize = 0;
    std::string_view names;
    // Unlike the inside of the mode block, the input as a whole may have nothing left over after
    // the second block.
    if (!in.u32(namesSize) || !in.bytes(namesSize, names) || !in.atEnd() || !readNames(names, s))
        return std::nullopt;
    return s;
}

std::string DefaultPrinterSettingsPath() { return AppDataDir() + "/" + kPrinterSettingsFileName; }

std::optional<PrinterSettings> ReadPrinterSettingsFile(const std::string& path) {
    std::string bytes;
    const OwnedFileResult read = ReadOwnedFile(path, kMaxPrinterSettingsBytes, bytes);
    if (read.status == OwnedFileStatus::Refused || read.status == OwnedFileStatus::Failed)
        WriteStandardError("Tollwick: " + read.error + "\n");
    if (!read.ok()) return std::nullopt;
    return DecodePrinterSettings(bytes);
}

bool WritePrinterSettingsFile(const std::string& path, const PrinterSettings& settings) {
    if (!EnsureDirectory(DirectoryOf(path), 0700)) return false;
    const OwnedFileResult written =
        WriteOwnedFile(path, EncodePrinterSettings(settings), 0600, kMaxPrinterSettingsBytes);
    if (!written.ok()) WriteStandardError("Tollwick: " + written.error + "\n");
    return written.ok();
}

} // namespace tollwick
