// Control API of the simulated GPIB bus, for tests and demos.
//
// The bus lives in the shared library kelvane_gpib_bus. Driver libraries
// (libni4882.so, libgpib488.so and their defective variants) are thin fronts
// that export the NI-488.2 entry points and forward them to this bus, so the
// bus and everything scripted on it outlive any load or release of a driver
// library. A test links kelvane_gpib_bus, scripts the bus here, and lets the
// code under test find a driver library by name.
//
// The bus: boards 0 to 7 (only board 0 is present after reset); instruments at
// a board, primary and secondary address, which listen or not, take every
// write as one message and answer it with a scripted reply, end their output
// with EOI (or not), hold a status byte, a parallel-poll byte, and see device
// clears, triggers, local/remote and parallel-poll configuration. Each board
// has its bus line word. Reads end at the count, at a byte sent with EOI, or
// at the end-of-string character when the descriptor's EOS word has REOS
// (0x0400; all 8 bits compared with BIN 0x1000, else 7); a read that waits
// longer than its descriptor's timeout ends with ERR|TIMO and EABO. Timeout
// index 0 (no limit) waits up to the hang limit (5 s unless set), so that a
// broken test cannot hang for ever.
//
// Boards: ibfindA("gpib0") to ("gpib7") opens the board's one descriptor
// (finding it again gives the same one, back at its default options); a board
// that is not present answers -1 with ENEB, a name that is no board -1 with
// EDVR. Board-wide settings (system controller, remote enable, interface
// clears) belong to the board and outlast its descriptors.
//
// Asynchronous transfers: ibrda and ibwrta start the transfer on a thread of
// the bus and return at once; when it ends, the callback armed with ibnotify
// (mask CMPL) is called on that thread with status word, error number, byte
// count and reference data. CMPL holds whenever no transfer is in progress,
// so arming it on an idle descriptor calls back at once, and a callback's
// non-zero return value arms the notification again with that mask. ibstop
// aborts a transfer in progress (its completion then reports ERR with EABO)
// and itself answers ERR with EABO; ibonl(ud, 0) aborts it as well.
//
// Status: every driver call sets the calling thread's status (ThreadIbsta,
// ThreadIberr, ThreadIbcnt) and the process-wide one (Ibsta, Iberr, Ibcnt).
// A successful call sets CMPL, leaves the error number as it was, and sets
// the count to the bytes moved (0 for calls that move none).
//
// Entries that none of the adaptors use (the multi-device 488.2 routines,
// ibcmd, ibgts, file transfers, locking, ibexpert ...) answer ERR with ECAP.
//
// Thread rules: every function here and every driver entry may be called
// from any thread. Completion notifications run on a thread of the bus (or,
// with inline notification, on the thread that arms them), with no bus lock
// held.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#define GPIB_SIM_API __attribute__((visibility("default")))
#elif defined(KELVANE_GPIB_BUS_BUILDING)
#define GPIB_SIM_API __declspec(dllexport)
#else
#define GPIB_SIM_API __declspec(dllimport)
#endif

namespace gpib_sim {

// Status word bits and error numbers as the NI-488.2 interface defines them.
inline constexpr int ERR = 0x8000, TIMO = 0x4000, END = 0x2000, CMPL = 0x0100;
inline constexpr int EDVR = 0, ECIC = 1, ENOL = 2, EADR = 3, EARG = 4, ESAC = 5, EABO = 6,
                     ENEB = 7, EOIP = 10, ECAP = 11;

struct instrument_setup {
    int board = 0;
    int pad = 1;
    int sad = 0;  // 0: none, else 0x60 to 0x7E
    bool listens = true;
    unsigned char status_byte = 0;
    unsigned char ppoll_byte = 0;   // the data lines it drives in a parallel poll
    bool reply_eoi = true;          // EOI with the last byte of each reply
    int reply_delay_ms = 0;         // time from the end of a write to its reply
};

struct instrument_state {
    std::string received;  // every byte written to it, in order
    int clears = 0;
    int triggers = 0;
    bool remote = false;
    int ppoll_config = -1;  // last value given by ibppc, -1 if none
};

struct descriptor_info {
    bool is_board = false;
    int board = 0;
    int pad = 0;
    int sad = 0;
    int timeout_index = 0;
    int eot = 0;
    int eos = 0;
    bool readdr = false;
    int notify_mask = 0;  // 0 while the callback runs and after it returned 0
};

struct board_state {
    bool present = false;
    bool system_controller = false;
    bool remote_enable = false;
    bool autopoll = true;
    int interface_clears = 0;
    int lines = 0;
    // The options of the board's own descriptor while it is online.
    std::optional<descriptor_info> online;
};

GPIB_SIM_API void reset();  // everything but the load counts; closes every descriptor
GPIB_SIM_API void set_board_present(int board, bool present);
GPIB_SIM_API void set_board_lines(int board, int word);
GPIB_SIM_API void add_instrument(const instrument_setup& setup);
// The reply to a write whose bytes equal query; an empty query answers any write.
GPIB_SIM_API void add_reply(int board, int pad, const std::string& query, const std::string& reply);
// Output the instrument has ready without being asked.
GPIB_SIM_API void queue_output(int board, int pad, const std::string& bytes, bool eoi);
GPIB_SIM_API std::optional<instrument_state> instrument(int board, int pad);
GPIB_SIM_API board_state board(int board);
// Settings of an open descriptor; nullopt once it is offline or never opened.
GPIB_SIM_API std::optional<descriptor_info> descriptor(int ud);
GPIB_SIM_API int open_descriptors();

// Fault injection by entry name, each for the next call of that entry only.
// fail_next: the call is not carried out; it reports ERR with the error number.
GPIB_SIM_API void fail_next(const std::string& entry, int iberr);
// status_next: the call is carried out, then bits are cleared and set in its
// status word, and the error number is set unless it is -1.
GPIB_SIM_API void status_next(const std::string& entry, int clear_bits, int set_bits, int iberr = -1);
// count_next: the call reports this byte count; a write delivers only that many bytes.
GPIB_SIM_API void count_next(const std::string& entry, long count);

// Every driver call since the last reset, as "name(arg,...)": integers in
// decimal, addresses as "&", names in quotes, e.g. "ibrd(3,&,100)".
GPIB_SIM_API std::vector<std::string> call_log();
GPIB_SIM_API void clear_call_log();
// Logging costs a formatted line per call; off, calls are only counted.
GPIB_SIM_API void set_call_logging(bool on);
// Driver calls since the last reset, logged or not.
GPIB_SIM_API long call_count();

// Held transfers: an asynchronous transfer that starts while transfers are
// held stays in progress, moving no byte, until release_transfers() lets it
// run (and every later one run at once), or until ibstop or ibonl(ud, 0)
// aborts it. So a test can act while a transfer is outstanding.
GPIB_SIM_API void hold_transfers();
GPIB_SIM_API void release_transfers();
GPIB_SIM_API int transfers_in_progress();
// Inline notification: transfers complete within their start call, and an
// ibnotify that arms CMPL calls the callback at once on the calling thread,
// before it returns, as a driver may when the transfer has already finished.
GPIB_SIM_API void set_inline_notification(bool on);
// Waits until no bus thread runs a transfer or a notification; false if
// limit passed first.
GPIB_SIM_API bool wait_until_idle(std::chrono::milliseconds limit);

// How often the driver library of that name ("ni4882", "gpib488") was
// loaded into and released from the process.
GPIB_SIM_API int loads(const std::string& driver);
GPIB_SIM_API int releases(const std::string& driver);

GPIB_SIM_API void set_hang_limit(std::chrono::milliseconds limit);

}  // namespace gpib_sim
