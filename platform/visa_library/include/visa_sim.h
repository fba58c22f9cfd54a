// Control API of the simulated VISA library, for tests, demos and benchmarks.
//
// Layout. The library's state and this API live in the shared library
// libkelvane_visa_sim.so (CMake target kelvane_visa_sim). The VISA library
// proper, libvisa.so with SONAME libvisa.so (target kelvane_visa_library, in
// the folder KELVANE_VISA_LIBRARY_DIR), is a thin front that exports the vi*
// functions of visa.h and forwards each to that state. On Windows the front
// is VISA64.dll, exporting each function by name and by its standard ordinal
// (VISA64.def), beside libkelvane_visa_sim.dll. A second front, in
// KELVANE_VISA_ALT_LIBRARY_DIR (target kelvane_visa_library_alt), is the same
// code under another front name, so a test can tell through front_calls()
// which library the dynamic loader chose (LD_LIBRARY_PATH over RUNPATH;
// on Windows the order of the PATH folders). A test links kelvane_visa_sim,
// scripts the simulation here, and lets the code under test link libvisa.so.
// The state outlives any load or release of a front.
//
// The simulation. Resources are added by name; each has an interface type and
// number (from its name), aliases, attributes and a scripted instrument
// behind it. viOpenDefaultRM gives resource-manager sessions; viOpen gives
// instrument sessions on added resources; closing a resource manager closes
// the sessions and find lists opened through it. Session, find-list and
// event-context numbers are 32-bit numbers that are never reused until
// reset(); objects are numbered 1, 2, 3 ... in the order made (event contexts
// from 0x40000001, apart, so events never shift session numbers). A closed or
// unknown object gives VI_ERROR_INV_OBJECT.
//
// Resource names: "GPIB[n]::pad[::sad][::INSTR]", "GPIB[n]::INTFC",
// "GPIB-VXI[n]::la[::INSTR]", "VXI[n]::la[::INSTR]", "VXI[n]::MEMACC",
// "VXI[n]::BACKPLANE", "ASRL[n][::INSTR]", "TCPIP[n]::host[::device][::INSTR]",
// "TCPIP[n]::host::port::SOCKET", "USB[n]::manf::model::serial[::intf][::INSTR]",
// "PXI[n]::device[::function][::INSTR]", "PXI[n]::bus-device[.function][::INSTR]",
// "PXI[n]::BACKPLANE", matched without regard to case. A board number left
// out is 0 and a class left out is INSTR; the canonical form (VI_ATTR_RSRC_NAME,
// search results, viParseRsrcEx's expanded name) spells both out, the
// interface and class in upper case and the other fields as added.
//
// Opening: viOpen takes a canonical name in any of these forms or an alias
// (VI_ERROR_RSRC_NFOUND for a name or alias of no resource added,
// VI_ERROR_INV_RSRC_NAME for text that is neither). Access modes VI_NO_LOCK,
// VI_EXCLUSIVE_LOCK and VI_LOAD_CONFIG; an exclusive lock refuses other
// exclusive opens and the other sessions' operations with VI_ERROR_RSRC_LOCKED.
// viParseRsrc and viParseRsrcEx parse any well-formed name, present or not;
// viParseRsrcEx's alias is the alias given, else the resource's first alias,
// else empty.
//
// Attributes: viGetAttribute writes exactly the attribute's width (1, 2, 4 or
// 8 bytes; a text with its zero, at most 256 bytes). viSetAttribute cuts the
// value to that width as a C cast would (0xFFFFFFFF sets a ViInt16 to -1),
// then checks it: VI_ERROR_NSUP_ATTR for an attribute the object lacks,
// VI_ERROR_ATTR_READONLY, VI_ERROR_NSUP_ATTR_STATE for a value outside the
// attribute's states (VI_ATTR_TRIG_ID: VI_TRIG_SW everywhere, TTL0 to TTL7 and
// ECL0, ECL1 on VXI and GPIB-VXI, TTL0 to TTL7 on PXI). Serial settings and
// modem lines, addresses and identities belong to the resource and are shared
// by its sessions; timeout, termination, END, trigger, increment and window
// attributes are each session's own. Defaults: VI_ATTR_TMO_VALUE 2000,
// VI_ATTR_TERMCHAR 0x0A, VI_ATTR_TERMCHAR_EN off, VI_ATTR_SEND_END_EN on
// (serial: off), serial 9600 baud, 8 data bits, no parity, one stop bit, no
// flow control, VI_ATTR_ASRL_END_IN VI_ASRL_END_TERMCHAR, VI_ATTR_ASRL_END_OUT
// VI_ASRL_END_NONE, DTR and RTS asserted, CTS, DCD, DSR and RI not; VXI and
// PXI VI_ATTR_SLOT -1, VI_ATTR_MEM_SPACE VI_A16_SPACE, memory base and size 0.
// The resource manager has the identity of set_implementation.
//
// A null buffer (with a count above 0) or a null pointer the call must fill
// gives VI_ERROR_USER_BUF; viFindRsrc's find list and count and the outputs
// of viParseRsrc and viParseRsrcEx may be null (then not returned).
//
// Search: viFindRsrc matches the VISA regular expression against each
// resource's canonical name and its aliases, without regard to case, and
// lists the canonical names of the matches in the order the resources were
// added. Syntax: ? any one character, \c the character c, [abc] [a-z] one of,
// [^...] none of, x* zero or more and x+ one or more of the preceding
// character, set or group, (...) grouping, a|b either side (lowest
// precedence). The whole name must match. An attribute filter in braces
// ("...{VI_ATTR_X == n}") is not supported and gives VI_ERROR_INV_EXPR, as a
// malformed expression does.
//
// Message transfers: every resource has an output queue. A read takes from
// it and ends, in this order of precedence, on a byte sent with END
// (VI_SUCCESS; END is not seen when VI_ATTR_SUPPRESS_END_EN is set), on the
// termination character when VI_ATTR_TERMCHAR_EN is set (VI_SUCCESS_TERM_CHAR),
// on the count (VI_SUCCESS_MAX_CNT), or, when the queue runs dry, after
// VI_ATTR_TMO_VALUE milliseconds with VI_ERROR_TMO and the bytes that had
// arrived (no wait outlasts the hang limit, set_hang_limit). Serial resources
// carry no END with their bytes; VI_ATTR_ASRL_END_IN says what ends a read:
// VI_ASRL_END_TERMCHAR the termination character (VI_SUCCESS_TERM_CHAR,
// whatever VI_ATTR_TERMCHAR_EN), VI_ASRL_END_LAST_BIT a byte with its top
// data bit set (VI_SUCCESS), VI_ASRL_END_NONE only count or timeout (and
// VI_ATTR_TERMCHAR_EN). A write appends to the resource's received bytes;
// the bytes of one message (up to a write sent with END: VI_ATTR_SEND_END_EN,
// for serial VI_ATTR_ASRL_END_OUT) are matched against the scripted replies
// and the reply is queued as output.
//
// Asynchronous transfers (viReadAsync, viWriteAsync) run one at a time, in
// the order started, on the library's transfer thread; each completion is an
// VI_EVENT_IO_COMPLETION event. viTerminate and viClose abort the session's
// jobs; when they return, the library no longer touches those buffers.
//
// Events: a session can have VI_EVENT_IO_COMPLETION and VI_EVENT_EXCEPTION
// on every interface type, VI_EVENT_SERVICE_REQ on INSTR resources but PXI,
// VI_EVENT_TRIG on VXI, GPIB-VXI and PXI, VI_EVENT_VXI_SIGP and
// VI_EVENT_VXI_VME_INTR on VXI and GPIB-VXI INSTR (others: VI_ERROR_INV_EVENT).
// They are delivered to the handlers (VI_HNDLR mechanism only: VI_QUEUE and
// VI_SUSPEND_HNDLR give VI_ERROR_NSUP_MECH) of every open session of the
// resource that has the event type enabled, on the library's event thread, one
// event at a time, newest handler first, with no library lock held. The event
// context's attributes can be read with viGetAttribute during the call; it is
// closed when the handlers have returned. viUninstallHandler, viDisableEvent
// and viClose return only when no handler of that session is running (unless
// called from a handler itself); after viDisableEvent no new call starts.
//
// Registers: a resource can have address spaces (add_register_space), each
// a zero-filled block of bytes reached by viIn*, viOut*, viMoveIn*, viMoveOut*
// at offsets within it (values in the host's byte order; VI_ATTR_SRC_INCREMENT
// and VI_ATTR_DEST_INCREMENT 0 keep the block transfers at one register).
// viMapAddress maps one window per session into a space; the address it gives
// points into the block, and viPeek*/viPoke* within a mapped window of that
// session read and write it. A peek or poke outside every window of the session
// touches nothing (a peek leaves the value as it was).
//
// Status texts: viStatusDesc writes "VI_NAME: explanation." for every status
// of visa.h, and "Unknown status code 0xXXXXXXXX." (no colon) with
// VI_WARN_UNKNOWN_STATUS for any other; any object number is accepted.
//
// Call log: every vi* call since the last reset, in order, as one string
// "name(arg,arg,...)" with no blanks:
//   - object numbers, counts, sizes, bus offsets, modes, timeouts, degrees,
//     protocols, mechanisms, spaces, job ids, attribute values (ViAttrState)
//     and register values: unsigned decimal;
//   - attribute identifiers, event types and statuses: 0x and eight
//     upper-case hex digits, e.g. 0x3FFF001A, 0xBFFF0015;
//   - resource names and expressions: in double quotes, with \" \\ and \xHH
//     for bytes outside printable ASCII; a null string as 0;
//   - buffers, output pointers, handlers and user handles: & (0 when null);
//   - addresses given to viPeek*, viPoke* and viMapAddress (suggested):
//     0x and lower-case hex digits as printf's %#llx gives them (0 for null).
//   e.g. viOpenDefaultRM(&)  viOpen(1,"GPIB0::5::INSTR",0,0,&)
//        viRead(2,&,100,&)  viGetAttribute(2,0x3FFF0171,&)
//        viSetAttribute(2,0x3FFF0177,4294967295)  viStatusDesc(2,0xBFFF0015,&)
//        viMapAddress(2,1,2147483648,16,0,0,&)  viPeek32(2,0x7f5c3a00000c,&)
//        viTerminate(2,0,7)  viEnableEvent(2,0x3FFF2009,2,0)
//   viStatusDesc with a buffer probe set (set_desc_probe) logs its buffer as
//   &zero:N when its first N bytes were all zero and &dirty:N otherwise.
//
// Thread rules: every function here and every vi* function may be called
// from any thread; the state has one lock, never held while a handler runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "visa.h"

#if !defined(_WIN32)
#define VISA_SIM_API __attribute__((visibility("default")))
#elif defined(KELVANE_VISA_SIM_BUILDING)
#define VISA_SIM_API __declspec(dllexport)
#else
#define VISA_SIM_API __declspec(dllimport)
#endif

namespace visa_sim {

// An attribute value: a number (stored in the attribute's own width) or a text.
using attribute_value = std::variant<std::uint64_t, std::string>;

struct resource_setup {
    std::string name{};                // any accepted form; kept canonical
    std::vector<std::string> aliases{};  // open, parse and find this resource
    // Starting values of attributes, over the defaults of its interface type;
    // read-only ones included. Local attributes (VI_ATTR_TMO_VALUE, the
    // termination settings ...) give the value each new session starts with.
    std::map<ViAttr, attribute_value> attributes{};
    bool listens = true;         // false: writes fail with VI_ERROR_NLISTENERS
    bool echo = false;           // each whole message written is queued back as output
    bool record_writes = true;   // false: received bytes are not kept (benchmarks)
    bool reply_end = true;       // scripted replies and echoes end with END
    std::chrono::milliseconds reply_delay{0};  // from a message's end to its reply
    ViUInt16 status_byte = 0;    // what viReadSTB reads
};

struct resource_state {
    std::string received;               // every byte written to it, in order
    std::vector<std::string> messages;  // the whole messages among them
    std::size_t output_pending = 0;     // bytes queued and not yet read
    int clears = 0;                     // viClear
    int triggers = 0;                   // viAssertTrigger
    ViInt16 last_trigger_id = VI_TRIG_SW;  // VI_ATTR_TRIG_ID of the last trigger
    ViUInt16 last_trigger_protocol = 0;
    int open_sessions = 0;
};

// Resources ------------------------------------------------------------------

VISA_SIM_API void reset();  // everything but the front counts
// Throws std::invalid_argument for a name that is no resource name or is
// already present (also as an alias).
VISA_SIM_API void add_resource(const resource_setup& setup);
// Sessions open on it stay usable until they are closed.
VISA_SIM_API void remove_resource(const std::string& name);
// The reply queued after a whole message equal to query; an empty query
// answers every message that no other reply matches.
VISA_SIM_API void add_reply(const std::string& resource, const std::string& query,
                            const std::string& reply);
// Output the instrument has ready without being asked; end: END with its last byte.
VISA_SIM_API void queue_output(const std::string& resource, const std::string& bytes,
                               bool end = true);
// The next write to the resource delivers only `bytes` bytes and then fails
// with `status` (retCount = bytes).
VISA_SIM_API void break_next_write(const std::string& resource, std::size_t bytes,
                                   ViStatus status);
VISA_SIM_API void set_status_byte(const std::string& resource, ViUInt16 status_byte);
// Sets a resource-wide attribute, or the starting value of a local one for
// sessions opened later; read-only attributes too. Throws
// std::invalid_argument for an attribute the resource does not have.
VISA_SIM_API void set_resource_attribute(const std::string& resource, ViAttr attribute,
                                         const attribute_value& value);
VISA_SIM_API std::optional<attribute_value> resource_attribute(const std::string& resource,
                                                               ViAttr attribute);
VISA_SIM_API std::optional<resource_state> resource(const std::string& name);

// The resource manager's identity: VI_ATTR_RSRC_MANF_ID, VI_ATTR_RSRC_IMPL_VERSION
// and VI_ATTR_RSRC_MANF_NAME of every session (defaults 0x0FFD, 0x00100000,
// "Kelvane VISA simulation").
VISA_SIM_API void set_implementation(ViUInt16 manufacturer_id, ViVersion implementation_version,
                                     const std::string& manufacturer_name = "Kelvane VISA simulation");

// Sessions -------------------------------------------------------------------

enum class object_kind { resource_manager, instrument, find_list, event };

struct session_info {
    object_kind kind;
    std::string resource;  // canonical name (instruments only)
    ViSession parent = 0;  // the resource manager it was opened through
};

// Open resource managers, instrument sessions and find lists; or those of one kind.
VISA_SIM_API int open_sessions();
VISA_SIM_API int open_sessions(object_kind kind);
VISA_SIM_API std::optional<session_info> session(ViObject object);
// Any attribute of an open session as the library holds it.
VISA_SIM_API std::optional<attribute_value> session_attribute(ViObject object, ViAttr attribute);
// Sets an attribute of an open session as the library holds it (a global one
// for the whole resource), read-only ones too, with no call logged. Throws
// std::invalid_argument for an object that is not open or lacks the attribute.
VISA_SIM_API void set_session_attribute(ViObject object, ViAttr attribute, const attribute_value& value);
// The next object made gets this number (then counting on from it, skipping
// numbers in use); for tests of sessions whose numbers share a property.
VISA_SIM_API void set_next_object_number(ViObject number);

// Fault injection by function name ("viRead", ...) --------------------------

// The call of `function` after `skip` further calls of it is not carried out
// and returns `status`; output counts are set to 0, other outputs untouched.
VISA_SIM_API void fail_next(const std::string& function, ViStatus status, int skip = 0);
// The call is carried out, and then returns `status` in place of its own.
VISA_SIM_API void status_next(const std::string& function, ViStatus status, int skip = 0);
// The next call of viRead or viWrite (after `skip` further calls) is carried
// out and then reports `count` as its returned count, whatever it moved, as a
// misbehaving library might.
VISA_SIM_API void count_next(const std::string& function, ViUInt32 count, int skip = 0);
// The next viGetAttribute of `attribute` writes its value in `bytes` bytes
// (1, 2, 4 or 8), converted as C converts the attribute's type to an integer
// of that width, in place of its own width, as a library that takes the
// attribute for another type might. Throws std::invalid_argument for another
// width.
VISA_SIM_API void widen_next(ViAttr attribute, std::size_t bytes);
// The text viStatusDesc gives for a status, in place of its own (also empty),
// with VI_SUCCESS. A text of 1024 bytes or more fills the 1024 bytes a
// caller should hand in, with no terminating zero; a shorter one ends with one.
VISA_SIM_API void set_status_text(ViStatus status, const std::string& text);
// viStatusDesc checks that the first `bytes` bytes of its buffer are zero
// before it writes, and logs what it found (0: no check, the default; a
// probe larger than the caller's buffer reads beyond it).
VISA_SIM_API void set_desc_probe(std::size_t bytes);

// Call log --------------------------------------------------------------------

VISA_SIM_API std::vector<std::string> call_log();
VISA_SIM_API void clear_call_log();
VISA_SIM_API void set_call_log_enabled(bool enabled);  // on after reset
// Calls made through each front ("visa", "visa-alt"), and which are loaded.
VISA_SIM_API long front_calls(const std::string& front);
VISA_SIM_API std::vector<std::string> loaded_fronts();

// Registers and windows -------------------------------------------------------

// A zero-filled address space of `size` bytes on the resource (VI_A16_SPACE,
// VI_A24_SPACE, VI_A32_SPACE, VI_A64_SPACE, the PXI spaces ...).
VISA_SIM_API void add_register_space(const std::string& resource, ViUInt16 space,
                                     std::size_t size);
// The bytes of a space (copy), and a direct write into it.
VISA_SIM_API std::vector<std::uint8_t> register_bytes(const std::string& resource, ViUInt16 space);
VISA_SIM_API void write_register_bytes(const std::string& resource, ViUInt16 space,
                                       std::size_t offset, const std::vector<std::uint8_t>& bytes);

struct window_info {
    ViUInt16 space;
    ViBusAddress offset;
    ViBusSize size;
    void* address;  // what viMapAddress gave
};
VISA_SIM_API std::optional<window_info> mapped_window(ViSession session);

// Events ----------------------------------------------------------------------

// Each raises one event on the resource, delivered on the event thread to
// every session with the type enabled; they return at once.
VISA_SIM_API void raise_trigger(const std::string& resource, ViInt16 trigger_id);
VISA_SIM_API void raise_vxi_signal(const std::string& resource, ViUInt16 status_id);
// Sets bit 6 (RQS) of the status byte, which the next viReadSTB clears.
VISA_SIM_API void raise_service_request(const std::string& resource);
// An I/O completion event on one session, as a job would end with these
// values (VI_ATTR_STATUS, VI_ATTR_RET_COUNT_32/_64, VI_ATTR_JOB_ID,
// VI_ATTR_BUFFER, VI_ATTR_OPER_NAME "viReadAsync"), without a job. Throws
// std::invalid_argument for a session that is no open instrument session.
VISA_SIM_API void raise_io_completion(ViSession session, ViStatus status, ViUInt32 count,
                                      ViJobId job = 0, const void* buffer = nullptr);
// Blocks until every event raised or completed so far has been delivered (or
// dropped) and no handler is running. Not to be called from a handler.
VISA_SIM_API void wait_events_delivered();
// Events delivered to handlers so far (an event counts once per session).
VISA_SIM_API long events_delivered();

// Asynchronous transfers ------------------------------------------------------

// While held, started jobs wait and do not transfer (so viTerminate finds them
// pending); release lets them run.
VISA_SIM_API void hold_async(bool held);
// The next job gets this id (then counting on from it); 0 is allowed.
VISA_SIM_API void set_next_job_id(ViJobId id);
// Jobs started and not yet completed or aborted.
VISA_SIM_API int pending_jobs();
// Blocks until no job is pending or running (held jobs excepted).
VISA_SIM_API void wait_jobs_done();

// Limits ----------------------------------------------------------------------

// The longest a read waits, whatever its timeout (VI_TMO_INFINITE included;
// 5 s after reset), so that a broken test cannot hang for ever.
VISA_SIM_API void set_hang_limit(std::chrono::milliseconds limit);

}  // namespace visa_sim
