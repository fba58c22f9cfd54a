// Board and instrument search. FindBoards lists the boards the driver can
// open; FindInstruments walks every primary address of the given boards,
// sends each the identification queries in order until one is accepted, and
// collects who answered and what. The search opens descriptors of its own:
// each device descriptor goes offline again at once, the boards stay online
// with the search's set-up.
#include "routines.h"
#include "status_source.h"

#include "bytes_text.h"
#include "jni_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace gpib {
namespace {

using kelvane::jni::array_elements;
using kelvane::jni::boxing;
using kelvane::jni::clear_exception;
using kelvane::jni::local_ref;
using kelvane::jni::utf_chars;

// NI-488.2 options of the board set-up and of each device descriptor.
constexpr int IbcPAD = 1, IbcSAD = 2, IbcEOT = 4, IbcREADDR = 6, IbcSC = 10, IbcSRE = 11, IbcEOS = 37;
constexpr int T300ms = 10;

constexpr int board_indexes = 8;  // FindBoards tries gpib0 to gpib7
constexpr int first_address = 1, last_address = 30;
constexpr std::size_t reply_room = 256;
constexpr std::size_t reply_limit = 100;  // bytes read of each reply

// "gpib<index>"; room for any int.
struct board_name {
    explicit board_name(int index) { std::snprintf(text, sizeof text, "gpib%d", index); }
    char text[16];
};

// A device descriptor of the search, back in local mode and offline when the holder goes.
class search_device {
public:
    explicit search_device(int ud) : ud_(ud) {}
    ~search_device() {
        driver::ibloc(ud_);
        driver::ibonl(ud_, 0);
    }
    search_device(const search_device&) = delete;
    search_device& operator=(const search_device&) = delete;

    int ud() const { return ud_; }

private:
    int ud_;
};

struct found_instrument {
    jint board;
    jint address;
    std::string reply;  // the bytes read; its text ends at the first zero byte
};

void set_up_board(int bd) {
    driver::ibconfig(bd, IbcSC, 1);
    driver::ibsic(bd);
    driver::ibconfig(bd, IbcSRE, 1);
    driver::ibconfig(bd, IbcEOS, 0);
    driver::ibconfig(bd, IbcEOT, 1);
    driver::ibconfig(bd, IbcPAD, 0);
    driver::ibconfig(bd, IbcSAD, 0);
    driver::ibconfig(bd, IbcREADDR, 1);
}

enum class answer { none, accepted, jni_failure };

// Tries the queries on dev in order until a write is accepted, then reads
// its reply. A null query is skipped; a read that fails or times out still
// gives the bytes that arrived.
answer ask(JNIEnv* env, int dev, jobjectArray queries, jsize nq, std::string& reply) {
    for (jsize i = 0; i < nq; ++i) {
        const local_ref<jstring> query(env, static_cast<jstring>(env->GetObjectArrayElement(queries, i)));
        if (clear_exception(env)) return answer::jni_failure;
        if (!query) continue;
        const utf_chars bytes(env, query.get());
        if (bytes.data() == nullptr) return answer::jni_failure;
        // As many bytes as the string has UTF-16 units: all of an ASCII query,
        // and never more than its modified UTF-8 form holds.
        driver::ibwrt(dev, bytes.data(), static_cast<std::size_t>(env->GetStringLength(query.get())));
        if (failed(status_word())) continue;
        // Zeroed: a count that tells of more than the driver placed (as after
        // a failed read) must not carry stale bytes into the reply.
        char buffer[reply_room] = {};
        driver::ibrd(dev, buffer, reply_limit);
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(byte_count(), reply_limit));
        reply.assign(buffer, n);
        return answer::accepted;
    }
    return answer::none;
}

// Searches every board of boards into found; false after a JNI or memory
// failure, which ends the search (the descriptor in hand is still released).
bool search(JNIEnv* env, const jint* boards, jsize nb, jobjectArray queries, jsize nq,
            std::vector<found_instrument>& found) {
    try {
        for (jsize b = 0; b < nb; ++b) {
            const jint index = boards[b];
            const int bd = driver::ibfindA(board_name(index).text);
            if (bd < 0) continue;
            set_up_board(bd);
            for (int address = first_address; address <= last_address; ++address) {
                const int ud = driver::ibdev(index, address, 0, T300ms, 1, 0);
                if (ud < 0) continue;
                const search_device dev(ud);
                driver::ibconfig(dev.ud(), IbcREADDR, 1);
                std::string reply;
                const answer a = ask(env, dev.ud(), queries, nq, reply);
                if (a == answer::jni_failure) return false;
                if (a == answer::accepted) found.push_back({index, address, std::move(reply)});
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Object[3 n]: board (Integer), address (Integer), reply (String) per instrument.
jobjectArray found_array(JNIEnv* env, const boxing& box, const std::vector<found_instrument>& found) {
    if (found.size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max() / 3)) return nullptr;
    const local_ref<jclass> object_class(env, env->FindClass("java/lang/Object"));
    if (!object_class) {
        clear_exception(env);
        return nullptr;
    }
    const auto size = static_cast<jsize>(found.size() * 3);
    local_ref<jobjectArray> array(env, env->NewObjectArray(size, object_class.get(), nullptr));
    if (!array) {
        clear_exception(env);
        return nullptr;
    }
    jsize at = 0;
    for (const found_instrument& f : found) {
        const local_ref<jobject> board = box.integer(f.board);
        const local_ref<jobject> address = box.integer(f.address);
        const local_ref<jstring> reply(env, kelvane::jni::bytes_to_jstring(env, f.reply.data(), f.reply.size()));
        if (!board || !address || !reply) return nullptr;
        for (jobject item : {board.get(), address.get(), static_cast<jobject>(reply.get())}) {
            env->SetObjectArrayElement(array.get(), at++, item);
            if (clear_exception(env)) return nullptr;
        }
    }
    return array.release();
}

}  // namespace

jintArray gpib_find_boards(JNIEnv* env) {
    jint listed[board_indexes];
    jsize n = 0;
    for (int j = 0; j < board_indexes; ++j) {
        const int bd = driver::ibfindA(board_name(j).text);
        if (bd < 0) continue;
        if (!failed(status_word())) listed[n++] = j;
        driver::ibonl(bd, 0);
    }
    if (n == 0) return nullptr;
    jintArray result = env->NewIntArray(n);
    if (result == nullptr) {
        clear_exception(env);
        return nullptr;
    }
    env->SetIntArrayRegion(result, 0, n, listed);
    return result;
}

jobjectArray gpib_find_instruments(JNIEnv* env, jintArray boards, jobjectArray queries) {
    if (boards == nullptr || queries == nullptr) return nullptr;
    const boxing box(env);
    if (!box.ok()) return nullptr;
    std::vector<found_instrument> found;
    {
        // Given back with mode 0 on every road, as soon as the search is over.
        const array_elements<jintArray> indexes(env, boards);
        if (indexes.data() == nullptr) return nullptr;
        if (!search(env, indexes.data(), env->GetArrayLength(boards), queries, env->GetArrayLength(queries), found))
            return nullptr;
    }
    if (found.empty()) return nullptr;
    return found_array(env, box, found);
}

}  // namespace gpib
