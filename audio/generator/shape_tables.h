#pragma once
// The signal generator's built-in shapes: sixteen one-cycle oscillator tables of 8192 samples
// (plus the raw square), thirty-seven step curves of 1024 points, their names, and the shared
// 8192-point FFT. Built once per process; afterwards every thread only reads them.

#include <cstdint>

#include "core/base/ystring.h"

namespace veltrane::audio {

class FftSetup;

constexpr int32_t kCycleLength = 8192;
constexpr int32_t kOscillatorShapeCount = 16;
constexpr int32_t kCurveShapeCount = 37;
constexpr int32_t kCurveLength = 1024;

enum OscillatorShape : int32_t {
    ShapeExponential,
    ShapeTriangle,
    ShapeSinePower8,
    ShapeSinePower4,
    ShapeSineSquare,
    ShapeSine,
    ShapeHarmonics,
    ShapeMoreHarmonics,
    ShapeDisharmonics,
    ShapeSineSquareRoot,
    ShapeSine4Root,
    ShapeRectangle,
    ShapeRectSaw,
    ShapeSaw,
    ShapeNoise,
    ShapeMess,
};

/// The shape selector's named positions.
constexpr double kShapeTriangle = 1, kShapeSine = 5, kShapeRectangle = 11, kShapeSaw = 13;

/// Builds every table once (any thread; later calls wait for the first and return) and installs
/// FormatShapeMixText as the value types' shape text.
void InitBuiltInTables();
/// Table of an oscillator shape 0..15; 16 is the raw square (no edges).
const float* OscillatorTable(int32_t shape);
const float* RawSquareTable();
/// Curve 0..36, 1024 points.
const float* CurveTable(int32_t curve);
/// "Exponential" .. "Mess"; "Default" .. "Wobble 4 mirror".
const char* OscillatorShapeName(int32_t shape);
const char* CurveShapeName(int32_t curve);
/// The shared 8192-point plan (inverse divided by 8192). Only read after InitBuiltInTables;
/// callers bring their own work buffers.
const FftSetup& SharedCycleFft();

/// "70% Sine, 30% Harmonics" for 5.3; a whole position gives the shape's name, 15 and above
/// "Mess". Non-finite positions count as 0.
YString FormatShapeMixText(double shape);

}  // namespace veltrane::audio
