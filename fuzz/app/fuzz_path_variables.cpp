// "directory" elements of the installer definition turned into the path-variable table: elements
// generated from the input (or the input itself as the definition), stored and loaded back.
// Only YException may escape; every folder the table holds is an absolute path free of ".."
// components and of '{', and expanding any text through the table ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/catalogue/manager_model.h"
#include "core/base/exception.h"
#include "core/text/utf8_codec.h"
#include "fuzz/app/catalogue_input.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace {

using fuzzcatalogue::Input;
using fuzzcatalogue::SetText;

YString Text(Input& in) {
    static const char16_t* const kPieces[] = {
        u"{user}",
        u"{programfiles64}",
        u"{PROGRAMFILES32}",
        u"{destination}",
        u"{vst3}",
        u"{temp}",
        u"{.exe}",
        u"{",
        u"}",
        u"{x}",
        u"x",
        u"/",
        u"\\",
        u"..",
        u".",
        u" (x86)",
        u"Common Files",
        u"",
        u"C:",
        u"\u00e9",
        u"\xd800",
        u"destination",
        u"vst",
    };
    return in.Pieces(kPieces, 6);
}

void Generate(Input& in, YXmlNode& definition) {
    for (int n = in.Byte() % 8; n > 0 && !in.Empty(); --n) {
        YXmlNode& directory = *definition.AddChild("directory");
        if (in.Byte() % 8) SetText(directory, "id", Text(in));
        if (in.Byte() % 8) SetText(directory, "default", Text(in));
        if (in.Byte() % 8) SetText(directory, "defaultprefix", Text(in));
        if (in.Byte() % 4 == 0) SetText(directory, "windows", Text(in));
    }
    fuzzcatalogue::RoundTrip(in, definition);
}

void CheckValue(const YString& value) {
    const std::string native = ToNative(value);
    if (native.empty() || (native[0] != '/' && native[0] != '\\')) __builtin_trap();
    if (native.find('{') != std::string::npos) __builtin_trap();
    size_t start = 0;
    for (size_t i = 0; i <= native.size(); ++i) {
        if (i < native.size() && native[i] != '/' && native[i] != '\\') continue;
        if (i - start == 2 && native.compare(start, 2, "..") == 0) __builtin_trap();
        start = i + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Input in(data + 1, size - 1);
    ManagerModel model;
    try {
        if (data[0] & 1) Generate(in, model.definition);
        else fuzzcatalogue::LoadBytes(model.definition, data + 1, size - 1);
    } catch (const YException&) {
        return 0;
    }
    try {
        model.InitPathVariables();
    } catch (const YException&) {
    }
    if (model.pathVariableNames.Count() != model.pathVariableValues.Count()) __builtin_trap();
    for (int32_t i = 0; i < model.pathVariableValues.Count(); ++i) {
        if (model.pathVariableNames[i] == YString("{.exe}")) continue;  // the one value that is no folder
        CheckValue(model.pathVariableValues[i]);
    }
    for (int n = 0; n < 4 && !in.Empty(); ++n) {
        const YString expanded = model.ExpandPathVariables(Text(in));
        try {
            model.CheckInstallDestination(expanded);
        } catch (const YException&) {
        }
    }
    return 0;
}
