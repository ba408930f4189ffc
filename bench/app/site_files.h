#pragma once
// For the benchmarks that publish files on the loopback server: a document as the bytes of its
// file (compressed YBX or XML text) and the MD5 digest in lower-case hexadecimal that side files
// hold.

#include <openssl/evp.h>

#include <string>

#include "io/streams/memory_stream.h"
#include "xml/dom/xml_node.h"

using namespace veltrane;

namespace benchsite {

inline std::string DocumentBytes(const YXmlNode& node, bool ybx) {
    YMemoryStream stream;
    if (ybx) node.SaveYbx(stream, true);
    else node.Save(stream, false, false);
    return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.GetSize()));
}

inline std::string Md5Hex(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) {
        hex += "0123456789abcdef"[md[i] >> 4];
        hex += "0123456789abcdef"[md[i] & 15];
    }
    return hex;
}

}  // namespace benchsite
