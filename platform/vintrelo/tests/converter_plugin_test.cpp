#include "vintrelo/host/converter_plugin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vintrelo::host::ConverterPlugin;
using vintrelo::host::PluginLoadError;

std::string loadFailure(std::string_view name)
{
    try {
        ConverterPlugin::load(name, FAKE_PLUGIN_DIR);
    } catch (const PluginLoadError& error) {
        return error.what();
    }
    return "loaded";
}

TEST(ConverterPlugin, ReportsWhatKeepsAPluginFromLoading)
{
    EXPECT_NE(loadFailure("absent_plugin").find(ConverterPlugin::fileName("absent_plugin")), std::string::npos);
    EXPECT_NE(loadFailure("fake_no_factory").find("has no createConverter entry"), std::string::npos);
}

TEST(ConverterPlugin, ReportsAFactoryThatDeclines)
{
    const auto plugin = ConverterPlugin::load("fake_declining", FAKE_PLUGIN_DIR);
    EXPECT_THROW(plugin.createConverter(), PluginLoadError);
    EXPECT_EQ(plugin.exportedText("fake_version"), nullptr);
}

TEST(ConverterPlugin, ReleasesThroughDestroyAndStaysLoadedWhileObjectsLive)
{
    const auto observer = ConverterPlugin::load("fake_counting", FAKE_PLUGIN_DIR);
    const auto* live = reinterpret_cast<const int*>(observer.exportedText("fake_live_objects"));
    ASSERT_NE(live, nullptr);
    EXPECT_STREQ(observer.exportedText("fake_version"), "0.0-counting");

    auto first = observer.createConverter();
    vintrelo::host::Owned<vintrelo::interfaces::converter::IConverter> second;
    {
        const auto plugin = ConverterPlugin::load("fake_counting", FAKE_PLUGIN_DIR);
        second = plugin.createConverter();
    }
    EXPECT_EQ(*live, 2);
    EXPECT_EQ(second->getConverterTagA(), 7);
    second.reset();
    EXPECT_EQ(*live, 1);
    first.reset();
    EXPECT_EQ(*live, 0);
    EXPECT_EQ(observer.adopt<vintrelo::interfaces::IDataBuffer>(nullptr), nullptr);
}

}  // namespace
