#pragma once
// The generated 12 MB catalogue-like document that the XML text and YBX benchmarks share: many
// elements with five attributes each, as the product catalogues hold them; within the 16 MB the
// text reader takes.

#include <string>

inline const std::string& CatalogueDocument() {
    static const std::string document = [] {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<catalogue server=\"https://downloads.invalid/\">\n";
        const char* hex = "0123456789abcdef";
        for (int i = 0; text.size() < 12u * 1024 * 1024; ++i) {
            std::string md5;
            for (int k = 0; k < 32; ++k) md5 += hex[(i * 7 + k * 13) & 15];
            text += "\t<package id=\"" + std::to_string(i) + "\" name=\"Tonalith Strings &amp; Pads " + std::to_string(i) +
                    "\" version=\"17." + std::to_string(i % 10) + "." + std::to_string(i % 97) + "\" size=\"" +
                    std::to_string(1000000 + i * 37) + "\" md5=\"" + md5 + "\"/>\n";
        }
        text += "</catalogue>\n";
        return text;
    }();
    return document;
}
