#include "expression.h"

#include "text_util.h"

namespace visa_sim::detail {

using char_set = std::bitset<256>;

struct item {
    enum class repeat { once, any, at_least_once };
    char_set chars;                                  // when group is null
    std::shared_ptr<const expression::alternation> group;
    repeat times = repeat::once;
};

struct expression::alternation {
    std::vector<std::vector<item>> branches;
};

namespace {

// The positions of the text reached so far: positions[i] is true when a
// match of the expression so far can end just before text[i].
using positions = std::vector<char>;

bool any_set(const positions& p) {
    for (char c : p)
        if (c) return true;
    return false;
}

class parser {
public:
    explicit parser(std::string_view text) : text_(text) {}

    std::shared_ptr<expression::alternation> parse() {
        auto root = alternation();
        if (!ok_ || pos_ != text_.size()) return nullptr;
        return root;
    }

private:
    std::shared_ptr<expression::alternation> alternation() {
        auto alt = std::make_shared<expression::alternation>();
        alt->branches.push_back(sequence());
        while (ok_ && pos_ < text_.size() && text_[pos_] == '|') {
            ++pos_;
            alt->branches.push_back(sequence());
        }
        return alt;
    }

    std::vector<item> sequence() {
        std::vector<item> items;
        while (ok_ && pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '|' || c == ')') break;
            if (c == '*' || c == '+') {
                // A repeat with nothing before it; a repeat of a repeat is
                // the same repeat, or one-or-more widened to zero-or-more.
                if (items.empty()) return fail(items);
                ++pos_;
                if (c == '*') items.back().times = item::repeat::any;
                else if (items.back().times == item::repeat::once)
                    items.back().times = item::repeat::at_least_once;
                continue;
            }
            items.push_back(atom());
        }
        return items;
    }

    item atom() {
        item it;
        const char c = text_[pos_++];
        switch (c) {
        case '?': it.chars.set(); break;
        case '\\':
            if (pos_ >= text_.size()) return fail(it);
            add_char(it.chars, text_[pos_++]);
            break;
        case '[': it.chars = char_class(); break;
        case '(':
            it.group = alternation();
            if (!ok_ || pos_ >= text_.size() || text_[pos_] != ')') return fail(it);
            ++pos_;
            break;
        case '{':
        case '}': return fail(it);
        default: add_char(it.chars, c);
        }
        return it;
    }

    char_set char_class() {
        char_set set;
        bool negate = false;
        if (pos_ < text_.size() && text_[pos_] == '^') {
            negate = true;
            ++pos_;
        }
        bool empty = true;
        while (pos_ < text_.size() && text_[pos_] != ']') {
            char first = text_[pos_++];
            if (first == '\\') {
                if (pos_ >= text_.size()) return fail(set);
                first = text_[pos_++];
            }
            char last = first;
            if (pos_ + 1 < text_.size() && text_[pos_] == '-' && text_[pos_ + 1] != ']') {
                ++pos_;
                last = text_[pos_++];
                if (last == '\\') {
                    if (pos_ >= text_.size()) return fail(set);
                    last = text_[pos_++];
                }
                if (static_cast<unsigned char>(last) < static_cast<unsigned char>(first))
                    return fail(set);
            }
            for (unsigned v = static_cast<unsigned char>(first); v <= static_cast<unsigned char>(last); ++v)
                add_char(set, static_cast<char>(v));
            empty = false;
        }
        if (pos_ >= text_.size() || empty) return fail(set);
        ++pos_;  // ]
        if (negate) set.flip();
        return set;
    }

    static void add_char(char_set& set, char c) {
        set.set(static_cast<unsigned char>(ascii_upper(c)));
        set.set(static_cast<unsigned char>(ascii_lower(c)));
    }

    template <typename T>
    T fail(T value) {
        ok_ = false;
        pos_ = text_.size();
        return value;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

positions run(const expression::alternation& alt, std::string_view text, const positions& from);

positions step(const item& it, std::string_view text, const positions& from) {
    if (it.group) return run(*it.group, text, from);
    positions to(from.size(), 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (from[i] && it.chars.test(static_cast<unsigned char>(text[i]))) to[i + 1] = 1;
    return to;
}

// Zero or more further steps of it from `reached`, added to it.
void repeat(const item& it, std::string_view text, positions& reached) {
    positions frontier = reached;
    for (;;) {
        positions next = step(it, text, frontier);
        bool grew = false;
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (next[i] && !reached[i]) {
                reached[i] = 1;
                grew = true;
            } else {
                next[i] = 0;
            }
        }
        if (!grew) return;
        frontier = std::move(next);
    }
}

positions run(const expression::alternation& alt, std::string_view text, const positions& from) {
    positions out(from.size(), 0);
    for (const auto& branch : alt.branches) {
        positions at = from;
        for (const auto& it : branch) {
            if (!any_set(at)) break;
            switch (it.times) {
            case item::repeat::once: at = step(it, text, at); break;
            case item::repeat::any: repeat(it, text, at); break;
            case item::repeat::at_least_once:
                at = step(it, text, at);
                repeat(it, text, at);
                break;
            }
        }
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] | at[i]);
    }
    return out;
}

}  // namespace

std::optional<expression> expression::compile(std::string_view text) {
    auto root = parser(text).parse();
    if (!root) return std::nullopt;
    expression e;
    e.root_ = std::move(root);
    return e;
}

bool expression::matches(std::string_view text) const {
    positions start(text.size() + 1, 0);
    start[0] = 1;
    return run(*root_, text, start)[text.size()] != 0;
}

}  // namespace visa_sim::detail
