// vintrelo-host NAME [DIRECTORY]: loads the converter plug-in NAME as the
// framework does, prints its version texts and sends bytes through the
// converter and back.
#include "vintrelo/host/converter_plugin.h"
#include "vq/vq_array.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace {

using matrix::detail::noninlined::vq_array_api::vqCreateNumericMatrix;

const char* textOr(const vintrelo::host::ConverterPlugin& plugin, const std::string& symbol)
{
    const char* text = plugin.exportedText(symbol.c_str());
    return text != nullptr ? text : "(not exported)";
}

// Every byte value once: the array must come back from the buffer unchanged.
bool roundTrip(vintrelo::interfaces::converter::IConverter& converter, const vintrelo::host::ConverterPlugin& plugin)
{
    constexpr std::size_t count = 256;
    matrix::unique_array bytes(vqCreateNumericMatrix(1, count, vqClassUint8, vqReal));
    if (!bytes) return false;
    auto* data = static_cast<unsigned char*>(bytes->get_data());
    for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<unsigned char>(i);

    auto buffer = plugin.adopt(converter.convertArrayToBuffer(bytes.get()));
    if (!buffer || buffer->getCount() != count) return false;
    matrix::unique_array back(converter.convertBufferToArray(buffer.get()));
    return back && back->is_uint8() && back->get_number_of_elements() == count
        && std::memcmp(back->get_data(), data, count) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: vintrelo-host NAME [DIRECTORY]\n";
        return 2;
    }
    const std::string name = argv[1];
    try {
        const auto plugin = vintrelo::host::ConverterPlugin::load(name, argc == 3 ? argv[2] : "");
        std::cout << "plug-in: " << plugin.path().string() << '\n'
                  << "version: " << textOr(plugin, name + "_version") << '\n'
                  << "build date: " << textOr(plugin, name + "_build_date") << '\n'
                  << "relative path: " << textOr(plugin, name + "_relative_path") << '\n';
        const auto converter = plugin.createConverter();
        std::cout << "converter tags: " << converter->getConverterTagA() << ' ' << converter->getConverterTagB()
                  << '\n';
        const bool intact = roundTrip(*converter, plugin);
        std::cout << "byte round trip: " << (intact ? "intact" : "FAILED") << '\n';
        return intact ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "vintrelo-host: " << error.what() << '\n';
        return 1;
    }
}
