#include "gpib_java.h"

namespace gpib_testing {

std::string show(JNIEnv* env, jobject value) {
    if (value == nullptr) return "null";
    struct array_kind {
        const char* class_name;
        const char* shown;
    };
    static constexpr array_kind arrays[] = {{"[B", "byte"},  {"[S", "short"},  {"[I", "int"},
                                            {"[F", "float"}, {"[D", "double"}, {"[C", "char"}};
    std::string out;
    if (jclass string_class = env->FindClass("java/lang/String"); env->IsInstanceOf(value, string_class)) {
        out = '"' + kelvane::testing::utf8(env, static_cast<jstring>(value)) + '"';
    } else if (jclass integer_class = env->FindClass("java/lang/Integer"); env->IsInstanceOf(value, integer_class)) {
        out = std::to_string(kelvane::testing::int_value(env, value));
    } else if (jclass objects = env->FindClass("[Ljava/lang/Object;"); env->IsInstanceOf(value, objects)) {
        out = "[";
        const auto items = kelvane::testing::elements(env, static_cast<jobjectArray>(value));
        for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + show(env, items[i]);
        out += "]";
    } else {
        out = "?";
        for (const array_kind& kind : arrays) {
            if (env->IsInstanceOf(value, env->FindClass(kind.class_name))) {
                out = std::string(kind.shown) + "[" +
                      std::to_string(env->GetArrayLength(static_cast<jarray>(value))) + "]";
            }
        }
    }
    return out;
}

}  // namespace gpib_testing
