#pragma once
#include <cstdlib>
#include <string>

namespace veltrane::test {

/// An environment variable set (or, for a null value, removed) for one scope; the old value
/// comes back at its end.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

/// OpenGL for the windows even where it is only emulated (the tests' Mesa software rasteriser),
/// for tests that draw through the OpenGL drawer.
inline const char kForceOpenGL[] = "VELTRANE_FORCE_OPENGL";

}  // namespace veltrane::test
