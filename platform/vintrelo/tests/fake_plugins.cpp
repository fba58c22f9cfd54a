// Stand-in plug-ins for the host's own tests, one build per FAKE_* define:
// one without a factory, one whose factory declines, and one whose objects
// are counted so tests can see when they are released.
#include "vintrelo/interfaces/converter/IConverter.h"

#if defined(_WIN32)
#define FAKE_VISIBLE __declspec(dllexport)
#else
#define FAKE_VISIBLE __attribute__((visibility("default")))
#endif
#define FAKE_EXPORT extern "C" FAKE_VISIBLE

#if defined(FAKE_NO_FACTORY)

FAKE_EXPORT const char fake_version[] = "0.0-no-factory";

#elif defined(FAKE_DECLINING)

FAKE_EXPORT bool createConverter(vintrelo::interfaces::converter::IConverter**)
{
    return false;
}

#elif defined(FAKE_COUNTING)

extern "C" {
FAKE_VISIBLE int fake_live_objects = 0;
}
FAKE_EXPORT const char fake_version[] = "0.0-counting";

namespace {

class CountedConverter final : public vintrelo::interfaces::converter::IConverter {
public:
    CountedConverter() { ++fake_live_objects; }
    vqArray_tag* convertBufferToArray(vintrelo::interfaces::IDataBuffer*) override { return nullptr; }
    int getConverterTagA() override { return 7; }
    vintrelo::interfaces::IDataBuffer* convertArrayToBuffer(const vqArray_tag*) override { return nullptr; }
    int getConverterTagB() override { return 8; }
    void* reservedA() override { return nullptr; }
    vintrelo::interfaces::IPropertyInfo* convertArrayToProperty(const char*, const vqArray_tag*) override
    {
        return nullptr;
    }
    void* reservedB() override { return nullptr; }
    void destroy() override { delete this; }

private:
    ~CountedConverter() override { --fake_live_objects; }
};

}  // namespace

FAKE_EXPORT bool createConverter(vintrelo::interfaces::converter::IConverter** out)
{
    *out = new CountedConverter;
    return true;
}

#endif
