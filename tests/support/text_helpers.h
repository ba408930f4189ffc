#pragma once
// Helpers the tests of several areas share: whole files as bytes, and texts whose characters
// are all ASCII read back as std::string.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/base/exception.h"
#include "core/base/ystring.h"

using namespace veltrane;

namespace veltrane::test {

/// The low byte of each UTF-16 unit: for texts the test knows to be ASCII.
std::string Ascii(const YString& text);

/// Writes the bytes to the file, creating its missing folders first.
void WriteFile(const std::filesystem::path& path, const std::string& content);

/// The whole file as bytes; empty when it cannot be opened.
std::string ReadFile(const std::filesystem::path& path);

/// Runs the action and checks that it throws a YException with this message and code.
template <typename F>
void ExpectYException(F&& f, const char* message, int32_t code) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << message;
    } catch (const YException& e) {
        EXPECT_EQ(e.Message(), YString(message));
        EXPECT_EQ(e.Code(), code);
    }
}

}  // namespace veltrane::test
