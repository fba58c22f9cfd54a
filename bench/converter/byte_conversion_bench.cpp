// The two byte conversions on 64 MiB, each beside a plain memcpy of the same
// size. A conversion has to get its target memory as well as fill it, so the
// copy is timed twice: into a block allocated once and reused (the copy
// alone), and into a block allocated and freed around each copy (what any
// conversion that hands out a new block cannot avoid).
//
//     velcorine_bench --benchmark_min_time=2
#include "instrument/ByteBuffer.h"
#include "velcorine/velcorine.h"
#include "vq/vq_array.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::size_t size = std::size_t{64} << 20;

using vintrelo::interfaces::converter::IConverter;

struct Converter {
    Converter()
    {
        if (!createConverter(&converter) || converter == nullptr) throw std::runtime_error("no converter");
    }
    ~Converter() { converter->destroy(); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    IConverter* converter = nullptr;
};

void fillPattern(unsigned char* block)
{
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(i * 131u);
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void MemcpyReused(benchmark::State& state)
{
    const std::unique_ptr<unsigned char[]> source(new unsigned char[size]);
    const std::unique_ptr<unsigned char[]> target(new unsigned char[size]);
    fillPattern(source.get());
    std::memset(target.get(), 0, size);
    for (auto _ : state) {
        std::memcpy(target.get(), source.get(), size);
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void MemcpyFresh(benchmark::State& state)
{
    const std::unique_ptr<unsigned char[]> source(new unsigned char[size]);
    fillPattern(source.get());
    for (auto _ : state) {
        const std::unique_ptr<unsigned char[]> target(new unsigned char[size]);
        std::memcpy(target.get(), source.get(), size);
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BufferToArray(benchmark::State& state)
{
    const Converter plugin;
    auto* buffer = new instrument::ByteBuffer(size);
    fillPattern(buffer->getData());
    for (auto _ : state) {
        const matrix::unique_array array(plugin.converter->convertBufferToArray(buffer));
        if (array == nullptr) {
            state.SkipWithError("no array");
            break;
        }
        benchmark::DoNotOptimize(array->get_data());
        benchmark::ClobberMemory();
    }
    buffer->destroy();
    setBytes(state);
}

void ArrayToBuffer(benchmark::State& state)
{
    const Converter plugin;
    const matrix::unique_array array(matrix::detail::noninlined::vq_array_api::vqCreateNumericMatrix(
        1, size, vqClassUint8, vqReal));
    if (array == nullptr) {
        state.SkipWithError("no array");
        return;
    }
    fillPattern(static_cast<unsigned char*>(array->get_data()));
    for (auto _ : state) {
        auto* buffer = plugin.converter->convertArrayToBuffer(array.get());
        if (buffer == nullptr) {
            state.SkipWithError("no buffer");
            break;
        }
        benchmark::DoNotOptimize(static_cast<instrument::ByteBuffer*>(buffer)->getData());
        benchmark::ClobberMemory();
        buffer->destroy();
    }
    setBytes(state);
}

}  // namespace

BENCHMARK(MemcpyReused)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BufferToArray)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayToBuffer)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
