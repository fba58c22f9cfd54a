// Entries that no client here uses (the multi-device 488.2 routines, ibcmd,
// ibgts, file transfers, locking, ibexpert ...): the simulated board has no
// capability for them, so they answer ERR with ECAP.
#include "bus_state.h"

using namespace gpib_sim;
using namespace gpib_sim::internal;

extern "C" {

#define GPIB_SIM_NO_CAPABILITY(result, name, params, args, failed) \
    result gpib_bus_##name params {                                 \
        call c(#name);                                              \
        if (!c.injected_failure()) c.fail(ECAP);                    \
        return failed;                                              \
    }
GPIB_SIM_NO_CAPABILITY(int, ibpct, (int), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibcac, (int, int), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibgts, (int, int), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibcmd, (int, const void*, size_t), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibcmda, (int, const void*, size_t), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibrdfA, (int, const char*), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibrdfW, (int, const wchar_t*), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibwrtfA, (int, const char*), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibwrtfW, (int, const wchar_t*), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, iblck, (int, int, unsigned int, void*), (), ERR)
GPIB_SIM_NO_CAPABILITY(int, ibexpert, (int, int, void*, void*), (), ERR)
GPIB_SIM_NO_CAPABILITY(void, SendLLO, (int), (), void())
GPIB_SIM_NO_CAPABILITY(void, DevClear, (int, Addr4882_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, PassControl, (int, Addr4882_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, ReceiveSetup, (int, Addr4882_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, Trigger, (int, Addr4882_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, DevClearList, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, EnableLocal, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, EnableRemote, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, PPoll, (int, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, PPollUnconfig, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, ResetSys, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, SendSetup, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, SetRWLS, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, TestSRQ, (int, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, TriggerList, (int, const Addr4882_t*), (), void())
GPIB_SIM_NO_CAPABILITY(void, WaitSRQ, (int, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, AllSpoll, (int, const Addr4882_t*, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, FindRQS, (int, const Addr4882_t*, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, SendCmds, (int, const void*, size_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, TestSys, (int, const Addr4882_t*, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, FindLstn, (int, const Addr4882_t*, Addr4882_t*, size_t), (), void())
GPIB_SIM_NO_CAPABILITY(void, PPollConfig, (int, Addr4882_t, int, int), (), void())
GPIB_SIM_NO_CAPABILITY(void, RcvRespMsg, (int, void*, size_t, int), (), void())
GPIB_SIM_NO_CAPABILITY(void, SendDataBytes, (int, const void*, size_t, int), (), void())
GPIB_SIM_NO_CAPABILITY(void, ReadStatusByte, (int, Addr4882_t, short*), (), void())
GPIB_SIM_NO_CAPABILITY(void, Receive, (int, Addr4882_t, void*, size_t, int), (), void())
GPIB_SIM_NO_CAPABILITY(void, Send, (int, Addr4882_t, const void*, size_t, int), (), void())
GPIB_SIM_NO_CAPABILITY(void, SendList, (int, const Addr4882_t*, const void*, size_t, int), (), void())
#undef GPIB_SIM_NO_CAPABILITY

}  // extern "C"
