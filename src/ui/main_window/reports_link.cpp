/*
 * Holds one process-wide callable, empty until SetReportsCommand stores one; a later call replaces
 * it.
 */
#include "ui/main_window/reports_link.h"

namespace tollwick {
namespace {

ReportsCommand& command() {
    static ReportsCommand installed;
    return installed;
}

} // namespace

void SetReportsCommand(ReportsCommand c) { command() = std::move(c); }

const ReportsCommand& GetReportsCommand() { return command(); }

} // namespace tollwick
