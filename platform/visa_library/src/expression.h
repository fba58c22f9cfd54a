// The regular expressions of viFindRsrc.
//
//   ?        any one character          \c     the character c itself
//   [abc]    one of the characters      [a-z]  one of a range
//   [^...]   one character not listed   x* x+  zero or more, one or more of x
//   (...)    grouping                   a|b    a or b (lowest precedence)
//
// where x is the preceding character, set or group. The whole text must
// match, and letters match without regard to case (ASCII). The attribute
// filter that VISA allows after the expression, in braces, is not supported:
// a brace is an error.
#pragma once

#include <bitset>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace visa_sim::detail {

class expression {
public:
    // nullopt when the text is no valid expression.
    static std::optional<expression> compile(std::string_view text);
    bool matches(std::string_view text) const;

    struct alternation;

private:
    std::shared_ptr<const alternation> root_;
};

}  // namespace visa_sim::detail
