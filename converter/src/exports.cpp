#include "KorvexConverter.h"
#include "velcorine/velcorine.h"

extern "C" {

const char velcorine_version[] = VELCORINE_VERSION;
// The compiler's build date: "Mmm dd yyyy", reproducible under SOURCE_DATE_EPOCH.
const char velcorine_build_date[] = __DATE__;
const char velcorine_relative_path[] = VELCORINE_RELATIVE_PATH;

bool createConverter(vintrelo::interfaces::converter::IConverter** out)
{
    if (out == nullptr) return false;
    *out = new instrument::KorvexConverter;
    return true;
}

}
