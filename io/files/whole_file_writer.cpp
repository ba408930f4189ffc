#include "io/files/whole_file_writer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/exception.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace veltrane::inline io {

namespace fs = veltrane::platform;

namespace {

// The process id in a temporary's name, with the length of the target's name; 0 for any other
// name (and for a name without a target before the id, or an id too long for a process).
int TemporaryOwner(const std::string& name, size_t& targetLength) {
    std::string_view id;
    if (!SplitWholeFileTemporaryName(name, targetLength, id) || targetLength == 0 || id.size() > 9) return 0;
    return std::stoi(std::string(id));
}

// Temporaries that processes other than this one left in a folder, by folder: each folder is
// listed once, when this process first commits a file into it.
struct LeftTemporaries {
    std::mutex lock;
    std::unordered_map<std::string, std::vector<std::string>> byFolder;
};

// Removes the temporaries of `target` that a process left when it ended before its Commit (a
// kill, a crash, a power cut): nobody can finish them, and the target now has newer bytes. A
// process that still runs may still commit its own; its files stay.
void RemoveLeftTemporaries(const std::string& target) {
    static LeftTemporaries left;
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) return;
    const std::string folder = target.substr(0, slash);
    const std::string name = target.substr(slash + 1);
    const std::lock_guard<std::mutex> hold(left.lock);
    auto [found, listed] = left.byFolder.try_emplace(folder);
    std::vector<std::string>& names = found->second;
    if (listed) {
        fs::DirectoryReader reader;
        fs::DirectoryReader::Entry entry;
        size_t length = 0;
        if (reader.Open(folder) == 0)
            while (reader.Next(entry))
                if (!entry.directory && !entry.link) {
                    const int owner = TemporaryOwner(entry.name, length);
                    if (owner != 0 && owner != fs::ProcessId()) names.push_back(entry.name);
                }
    }
    for (size_t i = 0; i < names.size();) {
        size_t length = 0;
        const int owner = TemporaryOwner(names[i], length);
        if (length != name.size() || names[i].compare(0, length, name) != 0) {
            ++i;
            continue;
        }
        if (!fs::ProcessExists(owner)) fs::RemoveFile(folder + "/" + names[i]);
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace

YString WholeFileTemporaryName(const YString& target) {
    static std::atomic<int64_t> counter{0};
    static const int process = fs::ProcessId();  // asked once: programs are spawned, never forked
    YString temporary = target;
    temporary.Append(YFormat(".{0}-{1}.tmp").AddInt(process).AddInt(counter.fetch_add(1)).text);
    return temporary;
}

bool SplitWholeFileTemporaryName(std::string_view name, size_t& targetLength, std::string_view& processId) {
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() < kSuffix.size() + 4 || !name.ends_with(kSuffix)) return false;
    size_t i = name.size() - kSuffix.size();
    const size_t counterEnd = i;
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    if (i == counterEnd || i == 0 || name[i - 1] != '-') return false;
    const size_t idEnd = --i;
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    if (i == idEnd || i == 0 || name[i - 1] != '.') return false;
    targetLength = i - 1;
    processId = name.substr(i, idEnd - i);
    return true;
}

YWholeFileWriter::YWholeFileWriter(const YString& target) : target_(target), temporary_(WholeFileTemporaryName(target)) {
    try {
        file_.Open(temporary_, YFileStream::kWrite | YFileStream::kCreate);
    } catch (...) {
        fs::RemoveFile(ToNative(temporary_));
        throw;
    }
}

YWholeFileWriter::~YWholeFileWriter() {
    if (committed_) return;
    ExceptionGuard("YWholeFileWriter::~YWholeFileWriter", [this] { file_.Close(); });
    fs::RemoveFile(ToNative(temporary_));
}

void YWholeFileWriter::Commit() {
    file_.Close();
    committed_ = true;
    const int error = fs::ReplaceFile(ToNative(temporary_), ToNative(target_));
    if (error) {
        fs::RemoveFile(ToNative(temporary_));
        ThrowSystemFailure("Could not rename file \"{0}\" to \"{1}\".", temporary_, target_, error);
    }
    RemoveLeftTemporaries(ToNative(target_));
}

void WriteWholeFile(const YString& target, const uint8_t* data, int64_t size) {
    constexpr int64_t kBlock = 1 << 20;
    YWholeFileWriter writer(target);
    for (int64_t done = 0; done < size;) {
        const int64_t n = size - done < kBlock ? size - done : kBlock;
        writer.Stream().Write(data + done, n);
        done += n;
    }
    writer.Commit();
}

}  // namespace veltrane::inline io
