// tollwick-cli store: the user's store written to or read from a registry
// export file, so that tariffs go between Linux's text store and the Windows
// registry.

#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/atomic_file.h"
#include "platform/instance_lock.h"
#include "store/config_store.h"
#include "store/store_exchange.h"

namespace tollwick::cli {
namespace {

constexpr const char* kExportUsage =
    "usage: tollwick-cli store export FILE [--regedit4]\n"
    "  the user's store as the registry editor's version 5 file (UTF-16), or with\n"
    "  --regedit4 as REGEDIT4 (UTF-8)\n";
constexpr const char* kImportUsage =
    "usage: tollwick-cli store import FILE\n"
    "  makes the user's store hold exactly what a registry export file holds;\n"
    "  Tollwick must not be running\n";
constexpr const char* kStoreUsage =
    "usage: tollwick-cli store export|import FILE\n"
    "  export  the user's store as a registry export file (version 5, or --regedit4)\n"
    "  import  the user's store made to hold what such a file holds\n"
    "tollwick-cli store COMMAND --help shows one command\n";

// Takes no instance lock, unlike Import, because the store is opened read-only and only the export
// file is written.
int Export(const Args& rest, std::ostream& out, std::ostream& err) {
    CommandArgs args("tollwick-cli store export", kExportUsage);
    std::string path;
    bool regedit4 = false;
    // The parser keeps references to path and regedit4 and fills them in read, so both must still
    // exist then.
    args.flag("--regedit4", regedit4).operand("export file", path);
    if (const auto status = args.read(rest, out, err)) return *status;
    const auto store = ConfigStore::openDefault(ConfigStore::Mode::ReadOnly);
    const RegFileForm form = regedit4 ? RegFileForm::Regedit4 : RegFileForm::Version5;
    // Mode 0600 lets only the file's owner read and write it. A failed write gives 1 and not the
    // status for bad input, since the arguments were in order.
    if (!WriteFileAtomically(path, ExportStore(*store, form), 0600)) {
        err << "tollwick-cli store export: " << path << " cannot be written\n";
        return 1;
    }
    return 0;
}

// The order matters: the file is read first, then the lock is taken, and only then is the store
// opened for writing. An unreadable file or a running Tollwick thus ends the command before the
// store is touched.
int Import(const Args& rest, std::ostream& out, std::ostream& err) {
    CommandArgs args("tollwick-cli store import", kImportUsage);
    std::string path;
    args.operand("export file", path);
    if (const auto status = args.read(rest, out, err)) return *status;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return args.fail(err, path + " cannot be read");
    // A running Tollwick would keep its own copy of the store and write it back.
    InstanceLock lock;
    // The lock stays held until the function returns. The store is declared after it and so is
    // destroyed before the lock is released.
    if (lock.acquire(InstanceLock::defaultPath()) == InstanceLock::Result::HeldElsewhere) {
        err << "tollwick-cli store import: Tollwick is running; exit it first\n";
        return 1;
    }
    const auto store = ConfigStore::openDefault();
    std::vector<std::string> problems;
    // The problems are printed only when the import fails; each gets a line of its own with the
    // path, before the closing message.
    if (ImportStore(*store, bytes, problems)) return 0;
    for (const std::string& problem : problems)
        err << "tollwick-cli store import: " << path << ": " << problem << '\n';
    return args.fail(err, "nothing was changed");
}

} // namespace

int RunStoreCommand(const Args& args, std::ostream& out, std::ostream& err) {
    // RunCommand takes the first argument as the command's name and hands over the rest, so Export
    // and Import see only their own arguments.
    const tools::Command commands[] = {{"export", Export}, {"import", Import}};
    return tools::RunCommand("tollwick-cli store", kStoreUsage, commands, args, out, err);
}

} // namespace tollwick::cli
