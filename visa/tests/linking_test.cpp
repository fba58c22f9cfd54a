// How tovanish finds its VISA library: a DT_NEEDED entry for libvisa.so,
// resolved by the ordinary library search at load time, so LD_LIBRARY_PATH
// outranks the RUNPATH that the build tree's library carries; and a JVM that
// cannot load the adaptor without a VISA library, saying which is missing.
//
// Each suite runs in a process of its own (see CMakeLists.txt), with the
// library search path its case needs.
#include "jvm_harness.h"
#include "visa_sim.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct dynamic_entries {
    std::vector<std::string> needed;
    std::vector<std::string> runpath;
    std::vector<std::string> rpath;
    std::string soname;
};

// The dynamic section of a 64-bit ELF file, read from the file itself, so
// that a library is examined without being loaded. Empty if the file is not
// one.
dynamic_entries dynamic_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dynamic_entries entries;
    Elf64_Ehdr header;
    if (image.size() < sizeof header) return entries;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return entries;
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (header.e_phoff + segments.size() * sizeof(Elf64_Phdr) > image.size()) return entries;
    std::memcpy(segments.data(), image.data() + header.e_phoff, segments.size() * sizeof(Elf64_Phdr));
    // File offset of a virtual address, through the loadable segments.
    const auto offset_of = [&](Elf64_Addr address) -> std::size_t {
        for (const Elf64_Phdr& p : segments) {
            if (p.p_type == PT_LOAD && address >= p.p_vaddr && address < p.p_vaddr + p.p_filesz) {
                return p.p_offset + (address - p.p_vaddr);
            }
        }
        return image.size();
    };
    std::vector<Elf64_Dyn> dynamic;
    for (const Elf64_Phdr& p : segments) {
        if (p.p_type != PT_DYNAMIC || p.p_offset + p.p_filesz > image.size()) continue;
        dynamic.resize(p.p_filesz / sizeof(Elf64_Dyn));
        std::memcpy(dynamic.data(), image.data() + p.p_offset, dynamic.size() * sizeof(Elf64_Dyn));
    }
    std::size_t strings = image.size();
    for (const Elf64_Dyn& d : dynamic) {
        if (d.d_tag == DT_STRTAB) strings = offset_of(d.d_un.d_ptr);
    }
    const auto text = [&](Elf64_Xword at) {
        return strings + at < image.size() ? std::string(image.c_str() + strings + at) : std::string();
    };
    for (const Elf64_Dyn& d : dynamic) {
        switch (d.d_tag) {
            case DT_NEEDED: entries.needed.push_back(text(d.d_un.d_val)); break;
            case DT_RUNPATH: entries.runpath.push_back(text(d.d_un.d_val)); break;
            case DT_RPATH: entries.rpath.push_back(text(d.d_un.d_val)); break;
            case DT_SONAME: entries.soname = text(d.d_un.d_val); break;
            default: break;
        }
    }
    return entries;
}

// The adaptor loaded with dlopen, and the objects of the process it brought.
class loaded_adaptor {
public:
    explicit loaded_adaptor(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~loaded_adaptor() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    loaded_adaptor(const loaded_adaptor&) = delete;
    loaded_adaptor& operator=(const loaded_adaptor&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    void* symbol(const char* name) const { return dlsym(handle_, name); }
    const link_map* self() const {
        link_map* map = nullptr;
        return dlinfo(handle_, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
    }
    // The loaded object whose file is named file_name, or null.
    const link_map* object(const std::string& file_name) const {
        for (const link_map* m = self(); m != nullptr; m = m->l_next) {
            if (m->l_name != nullptr && fs::path(m->l_name).filename() == file_name) return m;
        }
        for (const link_map* m = self(); m != nullptr; m = m->l_prev) {
            if (m->l_name != nullptr && fs::path(m->l_name).filename() == file_name) return m;
        }
        return nullptr;
    }

private:
    void* handle_;
};

std::string canonical(const std::string& path) { return fs::weakly_canonical(path).string(); }
std::string folder_of(const link_map* object) { return canonical(fs::path(object->l_name).parent_path().string()); }

TEST(Linking, TheBuildTreeLibraryNeedsLibvisaAndPointsAtTheSimulatedOne) {
    const dynamic_entries entries = dynamic_of(KELVANE_TOVANISH_PATH);
    EXPECT_THAT(entries.needed, ::testing::Contains("libvisa.so"));
    EXPECT_TRUE(entries.rpath.empty()) << "an RPATH would outrank LD_LIBRARY_PATH";
    // The simulated library's folder alone: an empty entry would be the
    // current directory.
    ASSERT_EQ(entries.runpath.size(), 1u);
    EXPECT_EQ(canonical(entries.runpath[0]), canonical(KELVANE_VISA_LIBRARY_DIR));
    EXPECT_EQ(entries.runpath[0].find(':'), std::string::npos);

    EXPECT_EQ(dynamic_of(KELVANE_VISA_LIBRARY_DIR "/libvisa.so").soname, "libvisa.so");

    // With no VISA library on LD_LIBRARY_PATH, the RUNPATH decides.
    const loaded_adaptor adaptor(KELVANE_TOVANISH_PATH);
    ASSERT_TRUE(adaptor.loaded()) << dlerror();
    const link_map* visa = adaptor.object("libvisa.so");
    ASSERT_NE(visa, nullptr);
    EXPECT_EQ(folder_of(visa), canonical(KELVANE_VISA_LIBRARY_DIR));
}

TEST(Linking, TheLibraryAsInstalledCarriesNoSearchPath) {
    const dynamic_entries entries = dynamic_of(KELVANE_TOVANISH_AS_INSTALLED_PATH);
    EXPECT_THAT(entries.needed, ::testing::Contains("libvisa.so"));
    EXPECT_TRUE(entries.runpath.empty());
    EXPECT_TRUE(entries.rpath.empty());
}

TEST(Linking, ExportsItsNativesAndVersionTexts) {
    const loaded_adaptor adaptor(KELVANE_TOVANISH_PATH);
    ASSERT_TRUE(adaptor.loaded()) << dlerror();
    // Every native the Java class declares, read from its source.
    std::ifstream java(KELVANE_VISATEK_SOURCE);
    ASSERT_TRUE(java) << KELVANE_VISATEK_SOURCE;
    std::vector<std::string> natives;
    for (std::string line; std::getline(java, line);) {
        const std::size_t native = line.find(" native ");
        if (native == std::string::npos) continue;
        const std::size_t open = line.find('(', native);
        const std::size_t name = line.rfind(' ', open) + 1;
        natives.push_back(line.substr(name, open - name));
    }
    EXPECT_EQ(natives.size(), 40u);
    for (const std::string& native : natives) {
        const std::string name = "Java_com_brindoval_kelvane_instrument_VisaTEK_" + native;
        EXPECT_NE(adaptor.symbol(name.c_str()), nullptr) << name;
    }
    // The routines stay inside.
    EXPECT_EQ(adaptor.symbol("_ZN4visa14visa_read_textEP7JNIEnv_P8_jobjectii"), nullptr);
    const auto text = [&](const char* name) {
        const auto* value = static_cast<const char*>(adaptor.symbol(name));
        return value != nullptr ? std::string(value) : std::string("<missing>");
    };
    EXPECT_EQ(text("tovanish_version"), KELVANE_EXPECTED_VERSION);
    EXPECT_THAT(text("tovanish_build_date"),
                ::testing::MatchesRegex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4}"));
    EXPECT_EQ(text("tovanish_relative_path"), std::string(KELVANE_JNI_DIR) + "/libtovanish.so");
}

TEST(LibraryPath, SelectsAnotherVisaLibraryOverTheRunpath) {
    // LD_LIBRARY_PATH names the folder of the simulation's other front.
    const loaded_adaptor adaptor(KELVANE_TOVANISH_PATH);
    ASSERT_TRUE(adaptor.loaded()) << dlerror();
    const link_map* visa = adaptor.object("libvisa.so");
    ASSERT_NE(visa, nullptr);
    EXPECT_EQ(folder_of(visa), canonical(KELVANE_OTHER_VISA_DIR));
    // And the adaptor's calls go there. Trigger never uses its environment.
    using trigger_native = jint (*)(JNIEnv*, jobject, jint);
    const auto trigger =
        reinterpret_cast<trigger_native>(adaptor.symbol("Java_com_brindoval_kelvane_instrument_VisaTEK_Trigger"));
    ASSERT_NE(trigger, nullptr);
    const long before = visa_sim::front_calls("visa-alt");
    EXPECT_EQ(trigger(nullptr, nullptr, 42), VI_ERROR_INV_OBJECT);
    EXPECT_EQ(visa_sim::front_calls("visa-alt"), before + 1);
    EXPECT_EQ(visa_sim::front_calls("visa"), 0);
}

TEST(WithoutVisaLibrary, TheJvmCannotLoadTheAdaptorAndNamesTheMissingLibrary) {
    // The adaptor as installed, with no VISA library on the search path.
    kelvane::testing::start_jvm({KELVANE_HOST_JAR_PATH, KELVANE_TOVANISH_AS_INSTALLED_DIR});
    JNIEnv* env = kelvane::testing::jni_env();
    ASSERT_NE(env, nullptr);
    // FindClass initialises the class, whose static initialiser loads the library.
    EXPECT_EQ(env->FindClass("com/brindoval/kelvane/instrument/VisaTEK"), nullptr);
    jthrowable thrown = env->ExceptionOccurred();
    ASSERT_NE(thrown, nullptr);
    env->ExceptionClear();
    jclass unsatisfied = env->FindClass("java/lang/UnsatisfiedLinkError");
    EXPECT_TRUE(env->IsInstanceOf(thrown, unsatisfied));
    jclass throwable = env->FindClass("java/lang/Throwable");
    const jmethodID get_message = env->GetMethodID(throwable, "getMessage", "()Ljava/lang/String;");
    const auto text = static_cast<jstring>(env->CallObjectMethod(thrown, get_message));
    ASSERT_FALSE(kelvane::testing::fail_on_exception(env, "getMessage"));
    const std::string message = kelvane::testing::utf8(env, text);
    EXPECT_THAT(message, ::testing::HasSubstr("libtovanish.so"));
    EXPECT_THAT(message, ::testing::HasSubstr("libvisa.so: cannot open shared object file"));
    kelvane::testing::expect_no_jni_warnings();
}

}  // namespace
