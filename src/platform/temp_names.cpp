/*
 * Finds the temporary files belonging to a target: it lists the target's folder, keeps the names
 * IsTempNameOf accepts and returns them with the folder in front.
 */
#include "platform/temp_names.h"

#include "platform/locked_file.h"
#include "platform/paths.h"

namespace tollwick {

std::vector<std::string> TempFilesBeside(const std::string& target, std::string_view infix) {
    const std::string dir = DirectoryOf(target);
    const std::string base = FileNameOf(target);
    std::vector<std::string> temps;
    for (const std::string& name : ListFolder(dir))
        if (IsTempNameOf(name, base, infix)) temps.push_back(dir + "/" + name);
    return temps;
}

} // namespace tollwick
