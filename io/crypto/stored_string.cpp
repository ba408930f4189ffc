/*
 * Turns a text into base64 of its enciphered line and back, with a memory stream holding the
 * cipher bytes between the two steps.
 */
#include "io/crypto/stored_string.h"

#include "io/crypto/blowfish_stream.h"
#include "io/streams/memory_stream.h"

namespace veltrane::inline io {

YString StoredStringEncode(YString text, YString key) {
    if (text.IsEmpty()) return text;
    YMemoryStream memory;
    YBlowfishStream cipher(&memory);
    cipher.SetKeyText(key);
    cipher.WriteLine(text, false);
    cipher.Finish();
    YString stored;
    YStream::ReadAllBase64(memory, stored, true, false);
    return stored;
}

YString StoredStringDecode(YString stored, YString key) {
    if (stored.IsEmpty()) return stored;
    YMemoryStream memory;
    DecodeTextToStream(memory, stored, false);
    // The decoded bytes were just written here, so reading has to start again at the front.
    memory.Seek(0, 0);
    YBlowfishStream cipher(&memory);
    cipher.SetKeyText(key);
    return YStream::ReadLineText(cipher, true);
}

}  // namespace veltrane::inline io
