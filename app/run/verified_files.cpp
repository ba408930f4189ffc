#include "app/run/verified_files.h"

#include <map>
#include <mutex>
#include <utility>

#include "core/text/utf8_codec.h"
#include "platform/file_system.h"

namespace veltrane::inline app {

namespace {

struct Record {
    veltrane::platform::FileIdentity identity;
    std::string digest;
};

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, Record>& Records() {
    static std::map<std::string, Record> records;
    return records;
}

}  // namespace

void RememberVerifiedFile(const YString& path, const std::string& md5Hex) {
    const std::string native = ToNative(path);
    Record record;
    const bool known = !md5Hex.empty() && veltrane::platform::QueryFileIdentity(native, record.identity);
    record.digest = md5Hex;
    std::lock_guard<std::mutex> hold(Lock());
    if (known) Records()[native] = std::move(record);
    else Records().erase(native);
}

std::string TakeVerifiedDigest(const YString& path) {
    const std::string native = ToNative(path);
    Record record;
    {
        std::lock_guard<std::mutex> hold(Lock());
        const auto found = Records().find(native);
        if (found == Records().end()) return std::string();
        record = std::move(found->second);
        Records().erase(found);
    }
    veltrane::platform::FileIdentity now;
    if (!veltrane::platform::QueryFileIdentity(native, now) || !(now == record.identity)) return std::string();
    return record.digest;
}

}  // namespace veltrane::inline app
