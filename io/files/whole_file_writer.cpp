#include "io/files/whole_file_writer.h"

#include <atomic>

#include "core/base/exception.h"
#include "core/system_error.h"
#include "core/base/format.h"
#include "core/text/utf8_codec.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace veltrane::inline io {

namespace fs = veltrane::platform;

YString WholeFileTemporaryName(const YString& target) {
    static std::atomic<int64_t> counter{0};
    static const int process = fs::ProcessId();  // asked once: programs are spawned, never forked
    YString temporary = target;
    temporary.Append(YFormat(".{0}-{1}.tmp").AddInt(process).AddInt(counter.fetch_add(1)).text);
    return temporary;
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
