// Every test program that builds controls starts with the GUI's services installed, as the
// program's GUI start installs them (InstallGuiServices): linked into the program as an object of
// its own, so its registration stays.

#include <gtest/gtest.h>

#include "gui/startup/gui_services.h"

using namespace veltrane;

namespace {

class GuiServicesEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { InstallGuiServices(); }
};

[[maybe_unused]] ::testing::Environment* const kGuiServices = ::testing::AddGlobalTestEnvironment(
    new GuiServicesEnvironment);

}  // namespace
