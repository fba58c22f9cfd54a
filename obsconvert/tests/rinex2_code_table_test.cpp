#include <gtest/gtest.h>

#include "rinex2_writer.h"

namespace obsconvert {
namespace {

struct code_case {
    char system;
    const char* type;
    const char* code;
    bool listed;
};

class Rinex2CodeTable : public testing::TestWithParam<code_case> {};

TEST_P(Rinex2CodeTable, ListsTheCodesThatMaySupplyAType) {
    const code_case& c = GetParam();
    EXPECT_EQ(rinex2_code_lists(c.system, c.type, c.code), c.listed) << c.system << " " << c.type << " " << c.code;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rinex2CodeTable,
    testing::Values(code_case{'G', "C1", "C1C", true}, code_case{'G', "P1", "C1W", true},
                    code_case{'G', "P1", "C1C", false}, code_case{'G', "P2", "C2P", true},
                    code_case{'G', "P2", "C2W", true}, code_case{'G', "P2", "C2L", false},
                    code_case{'G', "L2", "L2W", true}, code_case{'G', "L2", "L2L", false},
                    code_case{'G', "C2", "C2X", true}, code_case{'R', "P2", "C2C", true},
                    code_case{'R', "L2", "L2P", false}, code_case{'R', "L2", "L2C", true},
                    code_case{'C', "C1", "C2I", false}, code_case{'C', "P1", "C1X", true},
                    code_case{'C', "L1", "L2I", true}, code_case{'C', "L2", "L7X", true},
                    code_case{'E', "C1", "C1C", false}, code_case{'E', "P1", "C1X", true},
                    code_case{'E', "P2", "C5Q", true}, code_case{'E', "L2", "L5X", true},
                    code_case{'J', "P1", "C1Z", true}, code_case{'J', "L2", "L2S", true},
                    code_case{'S', "C1", "C1C", false}, code_case{'I', "P2", "C5A", false},
                    code_case{'g', "C1", "C1C", false}, code_case{'G', "C1", "", false},
                    code_case{'G', "D1", "D1C", false}));

}  // namespace
}  // namespace obsconvert
