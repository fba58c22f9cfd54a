// FindBoards and FindInstruments of both builds over the simulated bus.
#include "natives_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace gpib_testing;

struct entry {
    int board;
    int address;
    std::u16string reply;
    bool operator==(const entry&) const = default;
};

void PrintTo(const entry& e, std::ostream* out) {
    *out << "{" << e.board << "," << e.address << ",";
    for (char16_t c : e.reply) {
        if (c >= 0x20 && c < 0x7F) {
            *out << static_cast<char>(c);
        } else {
            *out << "\\u" << std::hex << static_cast<int>(c) << std::dec;
        }
    }
    *out << "}";
}

class Search : public adaptor_test {
protected:
    jintArray boards(std::initializer_list<jint> indexes) {
        const std::vector<jint> values(indexes);
        jintArray array = env->NewIntArray(static_cast<jsize>(values.size()));
        env->SetIntArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
        return array;
    }
    // Null stands for a null element.
    jobjectArray queries(std::initializer_list<const char*> texts) {
        jobjectArray array =
            env->NewObjectArray(static_cast<jsize>(texts.size()), env->FindClass("java/lang/String"), nullptr);
        jsize i = 0;
        for (const char* text : texts) {
            if (text != nullptr) env->SetObjectArrayElement(array, i, env->NewStringUTF(text));
            ++i;
        }
        return array;
    }
    std::vector<int> indexes(jintArray found) {
        std::vector<int> values;
        if (found == nullptr) return values;
        values.resize(static_cast<size_t>(env->GetArrayLength(found)));
        env->GetIntArrayRegion(found, 0, static_cast<jsize>(values.size()), values.data());
        return values;
    }
    // The entries of a FindInstruments result; nullopt for null, a failure for a malformed one.
    std::optional<std::vector<entry>> entries(jobjectArray found) {
        if (found == nullptr) return std::nullopt;
        const jsize size = env->GetArrayLength(found);
        EXPECT_EQ(size % 3, 0);
        std::vector<entry> list;
        for (jsize i = 0; i + 2 < size; i += 3) {
            entry e{};
            jobject board = env->GetObjectArrayElement(found, i);
            jobject address = env->GetObjectArrayElement(found, i + 1);
            jobject reply = env->GetObjectArrayElement(found, i + 2);
            e.board = kelvane::testing::int_value(env, board);
            e.address = kelvane::testing::int_value(env, address);
            e.reply = java_text(env, static_cast<jstring>(reply));
            for (jobject ref : {board, address, reply}) env->DeleteLocalRef(ref);
            list.push_back(std::move(e));
        }
        return list;
    }
    void add_answering(int board, int address, const std::string& query, const std::string& reply) {
        gpib_sim::add_instrument({.board = board, .pad = address});
        gpib_sim::add_reply(board, address, query, reply);
    }
};

INSTANTIATE_TEST_SUITE_P(Builds, Search, ::testing::Values(gpib_testing::drammock, gpib_testing::quilfen),
                         gpib_testing::case_name);

// ---- FindBoards ----

TEST_P(Search, FindBoardsListsThePresentBoardsAndTakesThemOffline) {
    gpib_sim::set_board_present(2, true);
    EXPECT_EQ(indexes(gpib->FindBoards()), (std::vector<int>{0, 2}));
    EXPECT_EQ(gpib_sim::call_log(),
              (log_lines{"ibfindA(\"gpib0\")", "ibonl(1,0)", "ibfindA(\"gpib1\")", "ibfindA(\"gpib2\")", "ibonl(1,0)",
                         "ibfindA(\"gpib3\")", "ibfindA(\"gpib4\")", "ibfindA(\"gpib5\")", "ibfindA(\"gpib6\")",
                         "ibfindA(\"gpib7\")"}));
    EXPECT_EQ(gpib_sim::open_descriptors(), 0);
}

TEST_P(Search, FindBoardsLeavesOutABoardThatOpensWithAnError) {
    gpib_sim::set_board_present(5, true);
    // Board 0 opens, but the status says ERR: not listed, still taken offline.
    gpib_sim::status_next("ibfindA", 0, ERR, 7);
    EXPECT_EQ(indexes(gpib->FindBoards()), (std::vector<int>{5}));
    EXPECT_EQ(gpib_sim::call_log()[1], "ibonl(1,0)");
    EXPECT_EQ(gpib_sim::open_descriptors(), 0);
    gpib_sim::set_board_present(0, false);
    gpib_sim::set_board_present(5, false);
    EXPECT_EQ(gpib->FindBoards(), nullptr);
}

// ---- FindInstruments: the calls ----

TEST_P(Search, SetsUpTheBoardThenAsksEveryAddressInTurn) {
    add_answering(0, 5, "*IDN?", "SIM,DMM,5");
    const auto found = entries(gpib->FindInstruments(boards({0}), queries({"*IDN?", "ID?"})));
    EXPECT_EQ(found, (std::vector<entry>{{0, 5, u"SIM,DMM,5"}}));

    const log_lines calls = gpib_sim::call_log();
    const log_lines set_up{"ibfindA(\"gpib0\")", "ibconfig(1,10,1)", "ibsic(1)",         "ibconfig(1,11,1)",
                           "ibconfig(1,37,0)",   "ibconfig(1,4,1)",  "ibconfig(1,1,0)",  "ibconfig(1,2,0)",
                           "ibconfig(1,6,1)"};
    // Nobody at address 1: both queries fail.
    const log_lines empty_address{"ibdev(0,1,0,10,1,0)", "ibconfig(2,6,1)", "ibwrt(2,&,5)", "ibwrt(2,&,3)",
                                  "ibloc(2)", "ibonl(2,0)"};
    // The first query is accepted: one read of at most 100 bytes, no second query.
    const log_lines answering{"ibdev(0,5,0,10,1,0)", "ibconfig(2,6,1)", "ibwrt(2,&,5)", "ibrd(2,&,100)", "ibloc(2)",
                              "ibonl(2,0)"};
    ASSERT_EQ(calls.size(), set_up.size() + 29 * empty_address.size() + answering.size());
    EXPECT_EQ(log_lines(calls.begin(), calls.begin() + 9), set_up);
    EXPECT_EQ(log_lines(calls.begin() + 9, calls.begin() + 15), empty_address);
    EXPECT_EQ(log_lines(calls.begin() + 33, calls.begin() + 39), answering);
    EXPECT_EQ(calls.back(), "ibonl(2,0)");
    EXPECT_EQ(gpib_sim::instrument(0, 5)->received, "*IDN?");
    EXPECT_FALSE(gpib_sim::instrument(0, 5)->remote);  // back in local mode
}

TEST_P(Search, LeavesTheBoardOnlineWithItsSetUp) {
    add_answering(0, 5, "", "X");
    ASSERT_TRUE(gpib->FindInstruments(boards({0}), queries({"ID?"})));
    const gpib_sim::board_state board = gpib_sim::board(0);
    EXPECT_TRUE(board.system_controller);
    EXPECT_TRUE(board.remote_enable);
    EXPECT_EQ(board.interface_clears, 1);
    ASSERT_TRUE(board.online);
    EXPECT_EQ(board.online->eos, 0);
    EXPECT_EQ(board.online->eot, 1);
    EXPECT_EQ(board.online->pad, 0);
    EXPECT_EQ(board.online->sad, 0);
    EXPECT_TRUE(board.online->readdr);
    // The board alone: every device descriptor went offline again.
    EXPECT_EQ(gpib_sim::open_descriptors(), 1);
}

TEST_P(Search, TheSecondQueryAnswersWhenTheFirstWriteFails) {
    gpib_sim::add_instrument({.pad = 1});
    gpib_sim::add_reply(0, 1, "Q1", "first");
    gpib_sim::add_reply(0, 1, "Q2", "second");
    gpib_sim::fail_next("ibwrt", 2);
    EXPECT_EQ(entries(gpib->FindInstruments(boards({0}), queries({"Q1", "Q2"}))),
              (std::vector<entry>{{0, 1, u"second"}}));
    EXPECT_EQ(gpib_sim::instrument(0, 1)->received, "Q2");
}

TEST_P(Search, NullQueriesAreSkipped) {
    add_answering(0, 4, "ID?", "four");
    EXPECT_EQ(entries(gpib->FindInstruments(boards({0}), queries({nullptr, "ID?", nullptr}))),
              (std::vector<entry>{{0, 4, u"four"}}));
    gpib_sim::clear_call_log();
    EXPECT_EQ(gpib->FindInstruments(boards({0}), queries({nullptr})), nullptr);
    for (const std::string& line : gpib_sim::call_log()) EXPECT_NE(line.rfind("ibwrt", 0), 0u) << line;
}

TEST_P(Search, AnAddressWithoutADescriptorIsSkipped) {
    add_answering(0, 1, "", "one");
    add_answering(0, 2, "", "two");
    gpib_sim::fail_next("ibdev", 0);
    EXPECT_EQ(entries(gpib->FindInstruments(boards({0}), queries({"ID?"}))), (std::vector<entry>{{0, 2, u"two"}}));
    EXPECT_EQ(gpib_sim::call_log()[9], "ibdev(0,1,0,10,1,0)");
    EXPECT_EQ(gpib_sim::call_log()[10], "ibdev(0,2,0,10,1,0)");
    EXPECT_EQ(gpib_sim::open_descriptors(), 1);
}

// ---- FindInstruments: the replies ----

struct reply_case {
    const char* name;
    std::string reply;
    bool eoi;
    std::u16string text;
};

const reply_case reply_cases[] = {
    {"Ascii", "SIM,DMM,1.0", true, u"SIM,DMM,1.0"},
    {"SilentInstrument", "", true, u""},
    {"NoEoiKeepsWhatArrivedBeforeTheTimeout", "abc", false, u"abc"},
    {"CutAt100Bytes", std::string(150, 'x'), true, std::u16string(100, u'x')},
    {"ZeroByteEndsTheText", std::string("AB\0CD", 5), true, u"AB"},
    {"LoneHighByteKeepsItsNeighbour", "A\xB0" "B", true, u"A\u00B0B"},
    {"Utf8Sequence", "\xE2\x82\xAC 5", true, u"\u20AC 5"},
    {"SequenceCutByTheLimit", std::string(99, 'x') + "\xE2\x82\xAC", true, std::u16string(99, u'x') + u"\u00E2"},
};

class SearchReplies : public Search {};
INSTANTIATE_TEST_SUITE_P(Builds, SearchReplies, ::testing::Values(gpib_testing::drammock, gpib_testing::quilfen),
                         gpib_testing::case_name);

TEST_P(SearchReplies, EveryByteOfTheReplyUpToTheLimitIsKept) {
    for (const reply_case& c : reply_cases) {
        SCOPED_TRACE(c.name);
        gpib_sim::reset();
        gpib_sim::add_instrument({.pad = 7, .reply_eoi = c.eoi});
        if (!c.reply.empty()) gpib_sim::add_reply(0, 7, "ID?", c.reply);
        EXPECT_EQ(entries(gpib->FindInstruments(boards({0}), queries({"ID?"}))), (std::vector<entry>{{0, 7, c.text}}));
    }
}

// A read whose count tells of more bytes than it placed: an NI-488.2 driver
// gives the system's error code as the count of a read that failed with
// EDVR, and quilfen's count may come from another thread's call. The first
// reply fills the room the second one leaves.
TEST_P(SearchReplies, TheReplyHoldsOnlyBytesTheInstrumentSent) {
    add_answering(0, 1, "ID?", std::string(100, 'z'));
    add_answering(0, 2, "ID?", std::string(40, 'y'));
    gpib_sim::status_next("ibrd", 0, 0);  // the first read as it is
    gpib_sim::count_next("ibrd", 100);
    EXPECT_EQ(entries(gpib->FindInstruments(boards({0}), queries({"ID?"}))),
              (std::vector<entry>{{0, 1, std::u16string(100, u'z')}, {0, 2, std::u16string(40, u'y')}}));
}

// ---- FindInstruments: which boards, how many ----

TEST_P(Search, BoardsInTheOrderGivenSkippingThoseThatDoNotOpen) {
    gpib_sim::set_board_present(1, true);
    gpib_sim::set_board_present(4, true);
    add_answering(1, 9, "", "b1a9");
    add_answering(1, 3, "", "b1a3");
    add_answering(4, 30, "", "b4a30");
    EXPECT_EQ(entries(gpib->FindInstruments(boards({4, 6, -1, 1}), queries({"ID?"}))),
              (std::vector<entry>{{4, 30, u"b4a30"}, {1, 3, u"b1a3"}, {1, 9, u"b1a9"}}));
    const log_lines calls = gpib_sim::call_log();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ibfindA(\"gpib6\")"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ibfindA(\"gpib-1\")"), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& l) { return l.rfind("ibdev", 0) == 0; }),
              60);
}

TEST_P(Search, ABoardListedNineTimesYieldsEveryEntryInOrder) {
    for (int address = 1; address <= 30; ++address) add_answering(0, address, "ID?", "I" + std::to_string(address));
    const auto found = entries(gpib->FindInstruments(boards({0, 0, 0, 0, 0, 0, 0, 0, 0}), queries({"ID?"})));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 270u);
    for (size_t j = 0; j < found->size(); ++j) {
        const int address = static_cast<int>(j % 30) + 1;
        const std::string reply = "I" + std::to_string(address);
        ASSERT_EQ((*found)[j], (entry{0, address, std::u16string(reply.begin(), reply.end())})) << "entry " << j;
    }
    // One board descriptor, found again each time.
    EXPECT_EQ(gpib_sim::open_descriptors(), 1);
    EXPECT_EQ(gpib_sim::board(0).interface_clears, 9);
}

TEST_P(Search, NothingToSearchGivesNull) {
    add_answering(0, 5, "", "X");
    EXPECT_EQ(gpib->FindInstruments(boards({}), queries({"ID?"})), nullptr);
    EXPECT_TRUE(gpib_sim::call_log().empty());

    // No queries: the board is still set up, every address opened and closed, nothing written.
    EXPECT_EQ(gpib->FindInstruments(boards({0}), queries({})), nullptr);
    const log_lines calls = gpib_sim::call_log();
    EXPECT_EQ(calls.size(), 9u + 30 * 4);
    for (const std::string& line : calls) EXPECT_NE(line.rfind("ibwrt", 0), 0u) << line;
    EXPECT_EQ(gpib_sim::board(0).interface_clears, 1);
    EXPECT_EQ(gpib_sim::instrument(0, 5)->received, "");

    // A board nobody answers on.
    gpib_sim::reset();
    EXPECT_EQ(gpib->FindInstruments(boards({0}), queries({"ID?"})), nullptr);
}

TEST_P(Search, NullArraysGiveNullWithoutADriverCall) {
    add_answering(0, 5, "", "X");
    EXPECT_EQ(gpib->FindInstruments(nullptr, queries({"ID?"})), nullptr);
    EXPECT_EQ(gpib->FindInstruments(boards({0}), nullptr), nullptr);
    EXPECT_EQ(gpib->FindInstruments(nullptr, nullptr), nullptr);
    EXPECT_TRUE(gpib_sim::call_log().empty());
}

// ---- without a driver: a process of its own ----

class SearchWithoutDriver : public Search {};
INSTANTIATE_TEST_SUITE_P(Builds, SearchWithoutDriver,
                         ::testing::Values(gpib_testing::drammock, gpib_testing::quilfen), gpib_testing::case_name);

TEST_P(SearchWithoutDriver, BothSearchesFindNothing) {
    gpib_sim::add_instrument({.pad = 5});
    EXPECT_EQ(gpib->FindBoards(), nullptr);
    EXPECT_EQ(gpib->FindInstruments(boards({0, 1}), queries({"ID?"})), nullptr);
    EXPECT_TRUE(gpib_sim::call_log().empty());
}

}  // namespace
