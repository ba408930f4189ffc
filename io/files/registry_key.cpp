#include "io/files/registry_key.h"

#include "core/exception.h"
#include "io/files/native_path.h"
#include "platform/registry.h"

namespace reg = veltrane::platform;

struct RegistryKey::Impl {
    reg::RegistryKeyHandle handle;
};

namespace {

[[noreturn]] void ThrowWithName(const char* prefix, const YString& name) {
    YString message(prefix);
    message.Append(name);
    message.AppendChar(u'.');
    throw YException(message, YException::kGeneral);
}

}  // namespace

RegistryKey::RegistryKey() : impl_(std::make_unique<Impl>()) {}
RegistryKey::~RegistryKey() = default;

void RegistryKey::Open(Root root, const YString& subKey) {
    reg::RegistryKeyHandle rootKey;
    reg::RegistryKeyHandle opened;
    const char* rootName = root == Root::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    if (rootKey.OpenRoot(rootName) != 0 || rootKey.OpenSubKey(ToNative(subKey), opened) != 0)
        ThrowWithName("Cannot open registry key ", subKey);
    impl_->handle = opened;
}

void RegistryKey::Open(const YString& subKey) {
    reg::RegistryKeyHandle opened;
    if (impl_->handle.OpenSubKey(ToNative(subKey), opened) != 0) ThrowWithName("Cannot open registry key ", subKey);
    impl_->handle = opened;
}

YString RegistryKey::GetValueText(const YString& name) const {
    reg::RegistryValue value;
    if (impl_->handle.GetValue(ToNative(name), value) != 0) ThrowWithName("Cannot get registry value ", name);
    using Type = reg::RegistryValue::Type;
    switch (value.type) {
        case Type::String:
        case Type::ExpandString:
        case Type::MultiString:
            return value.strings.empty() ? YString() : FromNative(value.strings.front());
        case Type::Dword:
            return YString::FromInt(static_cast<int32_t>(static_cast<uint32_t>(value.number)), 10, 0, u' ');
        case Type::Qword:
            return YString::FromInt(static_cast<int64_t>(value.number), 10, 0, u' ');
        default:
            return YString();
    }
}

void RegistryKey::Close() { impl_->handle.Close(); }
