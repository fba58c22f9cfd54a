#include "bytes_text.h"

#include "jvm_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelvane::jni::bytes_to_jstring;
using kelvane::jni::decode_bytes;

struct decode_case {
    const char* name;
    std::string bytes;
    std::u16string text;
};

std::string bytes(std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); }

const decode_case decode_cases[] = {
    {"Empty", "", u""},
    {"Ascii", "MEAS:VOLT? 1.5\r\n", u"MEAS:VOLT? 1.5\r\n"},
    {"LoneHighByteKeepsItsNeighbour", bytes({0x41, 0xB0, 0x42}), u"A\u00B0B"},
    {"ValidTwoByte", bytes({0x41, 0xC2, 0xB0, 0x42}), u"A\u00B0B"},
    {"ValidThreeByte", bytes({0xE2, 0x82, 0xAC}), u"\u20AC"},
    {"ValidFourByteAsSurrogatePair", bytes({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"},
    {"HighestCodePoint", bytes({0xF4, 0x8F, 0xBF, 0xBF}), u"\U0010FFFF"},
    {"LoneContinuationBytes", bytes({0x80, 0xBF, 0x41}), u"\u0080\u00BFA"},
    {"TruncatedAtTheEnd", bytes({0x41, 0xE2, 0x82}), u"A\u00E2\u0082"},
    {"TruncatedInTheMiddle", bytes({0xE2, 0x82, 0x41, 0xF0, 0x9F, 0x42}), u"\u00E2\u0082A\u00F0\u009FB"},
    {"LeadFollowedByLead", bytes({0xC3, 0xC3, 0xA9}), u"\u00C3\u00E9"},
    {"OverlongTwoByte", bytes({0xC0, 0xAF, 0xC1, 0xBF}), u"\u00C0\u00AF\u00C1\u00BF"},
    {"OverlongThreeByte", bytes({0xE0, 0x80, 0xAF}), u"\u00E0\u0080\u00AF"},
    {"OverlongFourByte", bytes({0xF0, 0x8F, 0xBF, 0xBF}), u"\u00F0\u008F\u00BF\u00BF"},
    {"EncodedSurrogate", bytes({0xED, 0xA0, 0x80, 0xED, 0xBF, 0xBF}), u"\u00ED\u00A0\u0080\u00ED\u00BF\u00BF"},
    {"LastCodePointBeforeSurrogates", bytes({0xED, 0x9F, 0xBF}), u"\uD7FF"},
    {"BeyondU10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), u"\u00F4\u0090\u0080\u0080"},
    {"BytesF5ToFF", bytes({0xF5, 0xF8, 0xFC, 0xFE, 0xFF}), u"\u00F5\u00F8\u00FC\u00FE\u00FF"},
    {"StopsAtTheFirstZeroByte", bytes({0x41, 0x00, 0x42}), u"A"},
    {"ZeroByteCutsASequence", bytes({0xE2, 0x82, 0x00, 0xAC}), u"\u00E2\u0082"},
};

class DecodeBytes : public ::testing::TestWithParam<decode_case> {};

TEST_P(DecodeBytes, GivesEveryByteBack) {
    const decode_case& c = GetParam();
    EXPECT_EQ(decode_bytes(c.bytes.data(), c.bytes.size()), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeBytes, ::testing::ValuesIn(decode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeBytesLength, ReadsNoByteBeyondTheLengthGiven) {
    const char text[] = {'A', 'B', '\xE2', '\x82', '\xAC'};
    EXPECT_EQ(decode_bytes(text, 3), u"AB\u00E2");
    EXPECT_EQ(decode_bytes(nullptr, 5), u"");
}

// Every single byte from 1 to 255 comes back as one char of its own value.
TEST(DecodeBytesLength, EverySingleByteIsOneChar) {
    for (int b = 1; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        EXPECT_EQ(decode_bytes(&byte, 1), std::u16string(1, static_cast<char16_t>(b))) << "byte " << b;
    }
}

class BytesToJstring : public kelvane::testing::jni_test {};

std::u16string java_chars(JNIEnv* env, jstring s) {
    std::u16string text(static_cast<std::size_t>(env->GetStringLength(s)), u'\0');
    env->GetStringRegion(s, 0, static_cast<jsize>(text.size()), reinterpret_cast<jchar*>(text.data()));
    return text;
}

TEST_F(BytesToJstring, MakesTheJavaStringOfTheDecodedText) {
    const std::string reply = bytes({0x41, 0xB0, 0x42, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0xE2, 0x82});
    jstring s = bytes_to_jstring(env, reply.data(), reply.size());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(java_chars(env, s), u"A\u00B0B\u20AC\U0001F600\u00E2\u0082");
    EXPECT_EQ(env->GetStringLength(s), 8);
}

TEST_F(BytesToJstring, ZeroTerminatedAndEmptyForms) {
    jstring s = bytes_to_jstring(env, "VI_ERROR_TMO: Timeout");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(kelvane::testing::utf8(env, s), "VI_ERROR_TMO: Timeout");
    jstring empty = bytes_to_jstring(env, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(env->GetStringLength(empty), 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kelvane::testing::start_jvm({"", ""});
    return RUN_ALL_TESTS();
}
