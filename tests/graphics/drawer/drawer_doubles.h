/*
 * Lets tests see what a drawer asks of its surroundings and what it does with the answers. Most
 * style answers are computed from the argument, so a result proves both that the question was
 * asked and that its answer was used. The style remembers just the latest question, so a test must
 * read it before the next one is asked. The owner keeps a reference to the style passed in, which
 * must outlive it.
 */
#pragma once
// Test doubles for what a drawer borrows: a style that records every question and answers from
// fixed objects, and an owner control with settable state.

#include <cstdint>
#include <string>

#include "graphics/bitmap/alpha_mask.h"
#include "graphics/bitmap/bitmap.h"
#include "graphics/drawer/drawer_services.h"

using namespace veltrane;

class RecordingStyle : public YDrawerStyle {
public:
    struct Call {
        std::string operation;
        // Wide enough for a 32-bit colour with its top bit set, which would turn negative in an
        // int32_t.
        int64_t argument = 0;
        const YDrawerOwner* owner = nullptr;
        int32_t flags = -1;  // -1: the operation passes none
    };

    YAlphaMask& GetStdIcon(int32_t index, const YDrawerOwner* owner, uint8_t flags) override {
        last = {"GetStdIcon", index, owner, flags};
        return icon;
    }
    YBitmap& GetStdBitmap(int32_t index, const YDrawerOwner* owner, uint8_t flags) override {
        last = {"GetStdBitmap", index, owner, flags};
        return bitmap;
    }
    YFont& GetStdFont(int32_t index, const YDrawerOwner* owner, uint8_t flags) override {
        last = {"GetStdFont", index, owner, flags};
        return *reinterpret_cast<YFont*>(&fontStandIn);  // never used as a font by these tests
    }
    uint32_t GetStdColor(int32_t index, const YDrawerOwner* owner, uint8_t flags) override {
        last = {"GetStdColor", index, owner, flags};
        return 0x80000000u | static_cast<uint32_t>(index);
    }
    uint32_t AdjustColor(uint32_t colour, const YDrawerOwner* owner, uint8_t flags) override {
        last = {"AdjustColor", colour, owner, flags};
        // Inverts the alpha byte only: 0xFF102030 becomes 0x00102030, and adjusting twice gives
        // the colour back.
        return colour ^ 0xFF000000u;
    }
    int32_t GetStdMetric(int32_t index) override {
        last = {"GetStdMetric", index, nullptr, -1};
        return index * 2;
    }
    int32_t ScaleX(int32_t length) override {
        last = {"ScaleX", length, nullptr, -1};
        // Factors 3 and 4 differ, so mixed-up axes show: a length of 10 gives 30 here and 40 in
        // ScaleY.
        return length * 3;
    }
    int32_t ScaleY(int32_t length) override {
        last = {"ScaleY", length, nullptr, -1};
        return length * 4;
    }
    // Leaves the last recorded call as it is.
    uint8_t TextShadowStrength() const override { return shadow; }

    Call last;
    YAlphaMask icon;
    YBitmap bitmap;
    int fontStandIn = 0;
    uint8_t shadow = 90;
};

class TestOwner : public YDrawerOwner {
public:
    explicit TestOwner(YDrawerStyle& style) : style(style) {}
    int32_t FontIndex() const override { return fontIndex; }
    uint8_t DrawingStateFlags() const override { return flags; }
    YDrawerStyle& PaintStyle() const override { return style; }
    bool WantsTextShadow() const override { return shadow; }

    YDrawerStyle& style;
    int32_t fontIndex = 7;
    uint8_t flags = 0x05;
    bool shadow = false;
};
