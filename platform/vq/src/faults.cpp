#include "array_factory.h"

#include <atomic>

namespace matrix::detail {
namespace {

constexpr std::size_t fault_kinds = 2;

// Per kind: how many calls still pass before one fails; -1 when disarmed.
std::atomic<long> countdown[fault_kinds] = {-1, -1};
std::atomic<std::size_t> live_text_count{0};

std::atomic<long>& countdown_of(vq::testing::fault which) noexcept
{
    return countdown[static_cast<std::size_t>(which)];
}

}  // namespace

bool take_fault(vq::testing::fault which) noexcept
{
    std::atomic<long>& left = countdown_of(which);
    long value = left.load(std::memory_order_relaxed);
    while (value >= 0) {
        if (left.compare_exchange_weak(value, value - 1, std::memory_order_relaxed)) return value == 0;
    }
    return false;
}

void count_text(bool made) noexcept
{
    if (made)
        live_text_count.fetch_add(1, std::memory_order_relaxed);
    else
        live_text_count.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace matrix::detail

namespace vq::testing {

void fail_call(fault which, unsigned passing) noexcept
{
    matrix::detail::countdown_of(which).store(static_cast<long>(passing), std::memory_order_relaxed);
}

void clear_faults() noexcept
{
    for (auto& left : matrix::detail::countdown) left.store(-1, std::memory_order_relaxed);
}

std::size_t live_texts() noexcept
{
    return matrix::detail::live_text_count.load(std::memory_order_relaxed);
}

}  // namespace vq::testing
