#pragma once
// The stored-string form of a text: its UTF-8 bytes and CR LF, enciphered by a Blowfish stream
// keyed with the caller's key text, as base64 in the framework's alphabet. Existing settings keep
// passwords in this form, so its bytes are fixed. It only hides text from a casual look: the form
// carries no check value, the key usually ships with the program, and it protects nothing against
// anyone who wants the text. Pure functions; any thread.

#include "core/base/ystring.h"

namespace veltrane::inline io {

/// The empty text stays empty.
YString StoredStringEncode(YString text, YString key);
/// The first line of the deciphered bytes (up to a line feed or zero byte, carriage returns
/// dropped), UTF-8-decoded. A wrong key or foreign text gives some other text, not an error.
/// Deciphered data without any byte throws "Could not load a line from stream." (code 256).
YString StoredStringDecode(YString stored, YString key);

}  // namespace veltrane::inline io
