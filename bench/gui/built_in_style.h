#pragma once
// The style the program paints with, for benchmarks that measure what a user meets.

#include <memory>

#include "graphics/font/font_library.h"
#include "gui/style/textured_style.h"
#include "xml/module/library_subsystems.h"

using namespace veltrane;

/// The textured style on the built-in package, as the GUI start makes it.
inline std::unique_ptr<YTexturedStyle> BuiltInStyle() {
    static const bool started = [] {
        LoadEmbeddedResources();
        AcquireFontLibrary();  // kept for the whole run
        return true;
    }();
    (void)started;
    auto style = std::make_unique<YTexturedStyle>();
    style->ApplySettings(nullptr);
    style->ReadDefinition(nullptr);
    return style;
}
