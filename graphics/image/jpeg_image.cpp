// JPEG reading through libjpeg(-turbo). The library's errors longjmp back into DecodeJpeg, which
// holds no object with a destructor; a stream's exception is kept by the source callbacks and
// thrown again once the library has returned. The library converts every supported colour space
// to B, G, R, A bytes itself, written straight into the pixel rows.
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <exception>

#include "core/base/exception.h"
#include "core/base/format.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/image/image_checks.h"
#include "io/streams/stream.h"

namespace veltrane::inline graphics {

namespace {

constexpr int64_t kInputBufferSize = 4096;

struct JpegContext {
    jpeg_error_mgr error{};
    jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    jpeg_source_mgr source{};
    YStream* stream = nullptr;
    bool startOfFile = true;
    std::exception_ptr streamError;
    const char* refusal = nullptr;  // our own reason to stop
    int64_t held = -1;              // the stream's bytes when reading began; -1 when unknown
    bool tooLarge = false;
    JOCTET buffer[kInputBufferSize];
};

JpegContext& ContextOf(j_common_ptr info) { return *static_cast<JpegContext*>(info->client_data); }
JpegContext& ContextOf(j_decompress_ptr info) { return ContextOf(reinterpret_cast<j_common_ptr>(info)); }

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    JpegContext& context = ContextOf(info);
    (*info->err->format_message)(info, context.message);
    std::longjmp(context.jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

void JpegInitSource(j_decompress_ptr info) { ContextOf(info).startOfFile = true; }

boolean JpegFillInputBuffer(j_decompress_ptr info) {
    JpegContext& context = ContextOf(info);
    int64_t got = 0;
    bool failed = false;
    try {
        got = context.stream->Read(context.buffer, kInputBufferSize);
    } catch (...) {
        context.streamError = std::current_exception();
        failed = true;
    }
    // Outside the handler: the error exit leaves by longjmp.
    if (failed) ERREXIT(info, JERR_FILE_READ);
    if (got <= 0) {
        if (context.startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        context.buffer[0] = 0xFF;
        context.buffer[1] = JPEG_EOI;
        got = 2;
    }
    context.source.next_input_byte = context.buffer;
    context.source.bytes_in_buffer = static_cast<size_t>(got);
    context.startOfFile = false;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    JpegContext& context = ContextOf(info);
    while (count > static_cast<long>(context.source.bytes_in_buffer)) {
        count -= static_cast<long>(context.source.bytes_in_buffer);
        JpegFillInputBuffer(info);
    }
    context.source.next_input_byte += count;
    context.source.bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegTermSource(j_decompress_ptr) {}

/// Decodes into the bitmap; false when the library failed or the image was refused.
bool DecodeJpeg(jpeg_decompress_struct& info, JpegContext& context, YBitmap& bitmap) {
    if (setjmp(context.jump)) return false;
    info.src = &context.source;
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        context.refusal = "CMYK and YCCK images are not supported.";
        return false;
    }
    const int64_t pixels = static_cast<int64_t>(info.image_width) * info.image_height;
    if (pixels > ImagePixelLimit()) {
        context.tooLarge = true;
        return false;
    }
    // Huffman coding spends at least one bit on every 8 x 8 block of the full-size component, so
    // a file holds at most 512 pixels a byte; beyond that most of the picture would be the grey
    // of missing data, and the claim is answered as data cut short. Arithmetic coding has no
    // such floor: there the pixel limit alone holds.
    if (!info.arith_code && context.held >= 0 && pixels > 4096 && (pixels - 4096) / 512 > context.held) {
        std::strcpy(context.message, "Premature end of JPEG file");
        return false;
    }
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    bitmap.SetSize({static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height)});
    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(bitmap.Row(static_cast<int32_t>(first + i)));
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool CreateDecompressor(jpeg_decompress_struct& info, JpegContext& context) {
    if (setjmp(context.jump)) return false;
    jpeg_create_decompress(&info);
    return true;
}

[[noreturn]] void ThrowJpegError(const YString& reason) {
    throw YException::FromFormat(YString(), YFormat("Error loading JPEG file - {0}").AddText(reason), YException::kIo);
}

}  // namespace

void YBitmap::LoadJpeg(YStream& stream) {
    JpegContext context;
    context.stream = &stream;
    context.held = StreamBytesLeft(stream);
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&context.error);
    info.client_data = &context;
    context.error.error_exit = JpegErrorExit;
    context.error.output_message = JpegOutputMessage;
    context.source.init_source = JpegInitSource;
    context.source.fill_input_buffer = JpegFillInputBuffer;
    context.source.skip_input_data = JpegSkipInputData;
    context.source.resync_to_restart = jpeg_resync_to_restart;
    context.source.term_source = JpegTermSource;
    struct Release {
        jpeg_decompress_struct& info;
        ~Release() { jpeg_destroy_decompress(&info); }
    } release{info};
    if (!CreateDecompressor(info, context)) ThrowJpegError(YString::FromLatin1(context.message));
    if (DecodeJpeg(info, context, *this)) return;
    if (context.streamError) std::rethrow_exception(context.streamError);
    if (context.tooLarge) ThrowImageTooLarge("JPEG");
    ThrowJpegError(context.refusal ? YString(context.refusal) : YString::FromLatin1(context.message));
}

}  // namespace veltrane::inline graphics
