// The message tables behind TranslateErrorCode: result code to text, with a
// default text for every code a table does not list. Texts are exact, the
// spelling of the drivers' own messages included.
#pragma once

#include <cstdint>
#include <span>

namespace gpib {

struct error_text {
    std::int32_t code;
    const char* text;
};

struct error_table {
    std::span<const error_text> rows;
    const char* fallback;
};

inline constexpr error_text ni_error_rows[] = {
    {0, "NI: The specified board is not installed or configured properly."},
    {-1, "NI: The GPIB board must be Controller-in-Charge."},
    {-2, "NI: Timeout occurred during FOPEN. Make sure the instrument is powered on,\n"
         "connected to the bus and at the primary address specified."},
    {-3, "NI: GPIB board is not Controller-In-Charge and is not properly addressing itself."},
    {-4, "NI: Invalid argument passed to function call."},
    {-5, "NI: GPIB board does not have System Controller capability."},
    {-6, "NI: An I/O operation has been canceled mostly likely due to a timeout."},
    {-7, "NI: No GPIB board exists at the I/O address specified."},
    {-8, "NI: A system DMA error occurred."},
    {-10, "NI: An asynchronous operation has not completed. Use STOPASYNC to stop asynchronous operations."},
    {-11, "NI: GPIB board is not configured to handle this operation."},
    {-12, "NI: An error occurred during a file operation."},
    {-14, "NI: A GPIB bus error occurred most likely a timeout."},
    {-15, "NI: One or more serial poll status bytes have been discarded due to a lack of storage space."},
    {-100, "NI: The maximum Timeout is 1000 seconds."},
    {-200, "NI: A device was not found at the specified primary address."},
};
inline constexpr error_table ni_error_messages{ni_error_rows, "NI: A GPIB error occurred."};

inline constexpr error_text mcc_error_rows[] = {
    {0, "MCC: The specified board is not installed or configured properly."},
    {-1, "MCC: The gpib board must be Controller-in-Charge."},
    {-2, "MCC: An error occurred while writing to the gpib board."},
    {-3, "MCC: Gpib board is not Controller-In-Charge and is not properly addressing itself."},
    {-4, "MCC: Invalid argument passed to function call."},
    {-5, "MCC: Gpib board does not have System Controller capability."},
    {-6, "MCC: An I/O operation has been canceled mostly likely due to a timeout."},
    {-7, "MCC: No gpib board exists at the I/O address specified."},
    {-8, "MCC: A system DMA error occurred."},
    {-10, "MCC: An asynchronous operation has not completed.  Use STOPASYNC to stop asynchronous operations."},
    {-11, "MCC: Gpib board is not configured to handle this operation."},
    {-12, "MCC: An error occurred during a file operation."},
    {-14, "MCC: A timeout occurred."},
    {-15, "MCC: One or more serial poll status bytes have been discarded due to a lack of storage space."},
    {-100, "MCC: The maximum Timeout is 1000 seconds."},
    {-1000, "MCC: Asynchronous operation is not suppoorted."},
};
inline constexpr error_table mcc_error_messages{mcc_error_rows, "MCC: A gpib error occurred."};

// The text of code in table, or the table's default text.
constexpr const char* error_message(const error_table& table, std::int32_t code) {
    for (const error_text& row : table.rows) {
        if (row.code == code) return row.text;
    }
    return table.fallback;
}

}  // namespace gpib
