// Names and explanations of the completion and error codes of visa.h.
#pragma once

#include <span>
#include <string>

#include "visa.h"

namespace visa_sim::detail {

struct status_entry {
    ViStatus status;
    const char* name;         // e.g. VI_ERROR_TMO
    const char* explanation;  // one sentence
};

std::span<const status_entry> status_table();
const status_entry* find_status(ViStatus status);
// "NAME: explanation" for a known status, else "Unknown status code 0xXXXXXXXX."
std::string status_description(ViStatus status);

}  // namespace visa_sim::detail
