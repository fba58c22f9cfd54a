#include "visa_java.h"

namespace visa_testing {
namespace {

// The JVM's name of a value's class, e.g. "[I" or "java.lang.String".
std::string class_name(JNIEnv* env, jobject value) {
    const jclass cls = env->GetObjectClass(value);
    const jclass class_class = env->FindClass("java/lang/Class");
    const auto name = static_cast<jstring>(
        env->CallObjectMethod(cls, env->GetMethodID(class_class, "getName", "()Ljava/lang/String;")));
    const std::string text =
        kelvane::testing::fail_on_exception(env, "Class.getName") ? "?" : kelvane::testing::utf8(env, name);
    for (jobject ref : {static_cast<jobject>(cls), static_cast<jobject>(class_class), static_cast<jobject>(name)}) {
        if (ref != nullptr) env->DeleteLocalRef(ref);
    }
    return text;
}

}  // namespace

std::string show(JNIEnv* env, jobject value) {
    if (value == nullptr) return "null";
    const std::string name = class_name(env, value);
    if (name == "java.lang.String") return '"' + kelvane::testing::utf8(env, static_cast<jstring>(value)) + '"';
    if (name == "java.lang.Integer") return std::to_string(kelvane::testing::int_value(env, value));
    if (name.starts_with("[L")) {
        std::string out = "[";
        const auto items = kelvane::testing::elements(env, static_cast<jobjectArray>(value));
        for (size_t i = 0; i < items.size(); ++i) {
            out += (i != 0 ? "," : "") + show(env, items[i]);
            if (items[i] != nullptr) env->DeleteLocalRef(items[i]);
        }
        return out + "]";
    }
    static const std::pair<const char*, const char*> primitive[] = {
        {"[B", "byte"}, {"[S", "short"}, {"[I", "int"}, {"[F", "float"}, {"[D", "double"}, {"[C", "char"}};
    for (const auto& [jvm_name, shown] : primitive) {
        if (name == jvm_name) {
            return std::string(shown) + "[" + std::to_string(env->GetArrayLength(static_cast<jarray>(value))) + "]";
        }
    }
    return "?" + name;
}

std::vector<std::string> strings(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> texts;
    for (jobject item : kelvane::testing::elements(env, array)) {
        texts.push_back(kelvane::testing::utf8(env, static_cast<jstring>(item)));
        if (item != nullptr) env->DeleteLocalRef(item);
    }
    return texts;
}

}  // namespace visa_testing
