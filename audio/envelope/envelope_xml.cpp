// The XML form of envelopes and their points.

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/envelope/envelope.h"
#include "core/containers/hashed_name.h"
#include "core/containers/keyword_table.h"
#include "core/base/lock.h"
#include "io/text/variant.h"
#include "xml/dom/xml_exchange.h"

namespace veltrane::audio {

namespace {

// The position of a name is the point type's number, for writing and for Find alike, so reordering
// the list changes what stored documents mean.
const NameTable<13> kTypeNames("Mode 1", "Mode 2", "Mode 3", "Free 1", "Double 1", "Double 2", "Smooth 1", "Smooth 2",
                               "Stairs", "Pulses", "Saw", "Triangles", "Sines");
const NameTable<2> kSmoothingNames("Mode 1", "Mode 2");
const NameTable<3> kModeNames("Normal", "Drawing", "Bells");

YHashedName Key(const char* name) { return YHashedName::FromLiteral(name); }

const YHashedName kX = Key("x"), kY = Key("y"), kC = Key("c"), kCx = Key("cx"), kType = Key("Type"),
                  kFlagsB = Key("FlagsB"), kFlags = Key("Flags"), kFixed = Key("fixed"),
                  kSmoothingType = Key("SmoothingType"), kSmoothX1 = Key("SmoothX1"), kSmoothX2 = Key("SmoothX2");
const YHashedName kAssignable = Key("Assignable"), kPreset = Key("ENVPRESET"), kMode = Key("Mode"),
                  kDrawingMode = Key("DrawingMode"), kSnapX = Key("SnapToGridX"), kSnapY = Key("SnapToGridY"),
                  kUnitsX = Key("OverrideUnitsX"), kUnitsY = Key("OverrideUnitsY"), kMinX = Key("MinX"),
                  kMinY = Key("MinY"), kMaxX = Key("MaxX"), kMaxY = Key("MaxY");

// ---- reading: a missing key (or a number that is not finite) gives the default ----

double ReadDouble(YXmlNode& node, const YHashedName& key, double fallback) {
    // HasAttribute also selects the attribute that GetAttribute then returns, so the two calls
    // belong together with no other lookup in between.
    if (!node.HasAttribute(key)) return fallback;
    const double v = node.GetAttribute().ToDouble();
    return std::isfinite(v) ? v : fallback;
}

int32_t ReadInt(YXmlNode& node, const YHashedName& key, int32_t fallback) {
    return node.HasAttribute(key) ? node.GetAttribute().ToInt() : fallback;
}

bool ReadBool(YXmlNode& node, const YHashedName& key, bool fallback) {
    return node.HasAttribute(key) ? node.GetAttribute().ToBool() : fallback;
}

// ---- writing: the caller decides whether the key is written ----

void WriteDouble(YXmlNode& node, const YHashedName& key, double v) {
    YVariant value;
    value.SetDouble(v);
    node.SetAttribute(key, value);
}

void WriteInt32(YXmlNode& node, const YHashedName& key, int32_t v) {
    YVariant value;
    value.SetInt32(v);
    node.SetAttribute(key, value);
}

void WriteInt8(YXmlNode& node, const YHashedName& key, int8_t v) {
    YVariant value;
    value.SetInt8(v);
    node.SetAttribute(key, value);
}

void WriteText(YXmlNode& node, const YHashedName& key, const YString& text) {
    YVariant value;
    value.SetText(text);
    node.SetAttribute(key, value);
}

int32_t LookUp(YXmlNode& node, const YHashedName& key, int32_t (*find)(const YString&), int32_t missing, int32_t unknown) {
    // A missing key and an unknown name have separate results. A point with curvature but no Type
    // key reads as PointMode3, while an unrecognised type name gives PointMode2.
    if (!node.HasAttribute(key)) return missing;
    const int32_t i = find(node.GetAttribute().ToString());
    return i < 0 ? unknown : i;
}

int32_t FindType(const YString& t) { return kTypeNames.Find(t); }
int32_t FindSmoothing(const YString& t) { return kSmoothingNames.Find(t); }
int32_t FindMode(const YString& t) { return kModeNames.Find(t); }

// 0 at the bottom of the range, 2 at the top, 1 in the middle, -1 elsewhere.
int32_t LevelCode(double y, double minY, double maxY) {
    // The bottom is tested first, so a range without height yields 0 whenever y lies on it.
    if (std::abs(y - minY) < 1e-8) return 0;
    if (std::abs(y - maxY) < 1e-8) return 2;
    if (std::abs(y - (minY + maxY) / 2) < 1e-8) return 1;
    return -1;
}

// Reverses LevelCode. The two bits read from a document can also hold 3, which gives the middle.
double LevelOf(int32_t code, double minY, double maxY) { return code == 2 ? maxY : code == 0 ? minY : (minY + maxY) / 2; }

// The direct children with the name (ignoring case), in document order.
std::vector<YXmlNode*> ChildrenNamed(const YXmlNode& node, const YString& name) {
    // Collecting the nodes first lets callers remove or add children without disturbing a running
    // iteration.
    std::vector<YXmlNode*> out;
    YXmlChildIterator it;
    it.InitNamed(node, name);
    while (it.Next()) out.push_back(it.Current());
    return out;
}

bool Zero(double v) { return std::abs(v) < 1e-10; }

constexpr uint32_t kLineFlags = kNewPointFlags | FixedX;  // the flags ResetToLine gives

}  // namespace

void EnvelopePoint::Exchange(YXmlExchange& exchange) {
    YXmlNode& node = *exchange.Node;
    if (exchange.Saving()) {
        if (!Zero(X)) WriteDouble(node, kX, X);
        if (!Zero(Y)) WriteDouble(node, kY, Y);
        if (!Zero(Curvature)) WriteDouble(node, kC, Curvature);
        if (!Zero(CurvatureX)) WriteDouble(node, kCx, CurvatureX);
        // Loading derives the same type when the key is missing, so only a differing type is
        // written: PointMode2 with curvature 0.3 needs its name, PointMode3 does not. Both sides
        // of this rule have to change together.
        const int32_t implied = Zero(Curvature) ? PointMode2 : PointMode3;
        if (Type != implied && Type >= 0 && Type < kPointTypeCount) WriteText(node, kType, kTypeNames.Text(Type));
        // Written even when zero, because without this key loading falls back to the other flag
        // keys and their added bits. Flags of 0xC0 are stored as -64, and the mask on loading
        // turns that back into 0xC0.
        WriteInt8(node, kFlagsB, static_cast<int8_t>(static_cast<uint8_t>(Flags & 0xFF)));
        if (SmoothingType == 1) WriteText(node, kSmoothingType, kSmoothingNames.Text(1));
        if (!Zero(SmoothX1)) WriteDouble(node, kSmoothX1, SmoothX1);
        // With locked sides the second amount is not stored, as loading copies it from the first.
        // Saving therefore also brings the point in memory into line.
        if (Has(LockSides)) SmoothX2 = SmoothX1;
        else if (!Zero(SmoothX2)) WriteDouble(node, kSmoothX2, SmoothX2);
        return;
    }
    X = ReadDouble(node, kX, 0);
    Y = ReadDouble(node, kY, 0);
    // Curvature has to be read before Type, whose default depends on it. Values outside -1 to 1
    // are clipped, so 1.7 becomes 1.
    Curvature = std::clamp(ReadDouble(node, kC, 0), -1.0, 1.0);
    CurvatureX = std::clamp(ReadDouble(node, kCx, 0), -1.0, 1.0);
    Type = LookUp(node, kType, FindType, Zero(Curvature) ? PointMode2 : PointMode3, PointMode2);
    // The first key found wins. The two other forms lack some bits, which are added here:
    // IntegralCurvature for Flags, LockSides and Proportional for fixed. A point with none of the
    // keys gets those last two alone.
    if (node.HasAttribute(kFlagsB)) Flags = static_cast<uint32_t>(node.GetAttribute().ToInt()) & 0xFF;
    else if (node.HasAttribute(kFlags))
        Flags = (static_cast<uint32_t>(node.GetAttribute().ToInt()) & 0xFF) | IntegralCurvature;
    else Flags = (static_cast<uint32_t>(ReadInt(node, kFixed, 0)) & 0xFF) | LockSides | Proportional;
    SmoothingType = LookUp(node, kSmoothingType, FindSmoothing, 0, 0);
    SmoothX1 = ReadDouble(node, kSmoothX1, 0);
    // Needs Flags to be set already, since LockSides decides whether the stored second amount is
    // used.
    SmoothX2 = Has(LockSides) ? SmoothX1 : ReadDouble(node, kSmoothX2, 0);
}

void YEnvelope::ExchangePoints(YXmlExchange& exchange, const YString& name, bool clear) {
    YXmlNode& node = *exchange.Node;
    const std::vector<YXmlNode*> children = ChildrenNamed(node, name);
    if (exchange.Saving()) {
        // Without clear, a save adds its points after the children already present, and a load
        // appends to the points the envelope has.
        if (clear)
            for (YXmlNode* child : children) node.RemoveChild(child, false);
        for (EnvelopePoint* p : Points) {
            YXmlExchange sub = exchange.ForChild(*node.AddChild(name));
            p->Exchange(sub);
        }
        return;
    }
    if (clear) DeletePoints();
    for (YXmlNode* child : children) {
        auto* p = new EnvelopePoint();
        // Until AppendPoint the new point belongs to this loop, so a failed read has to delete it
        // here.
        try {
            YXmlExchange sub = exchange.ForChild(*child);
            p->Exchange(sub);
        } catch (...) {
            delete p;
            throw;
        }
        AppendPoint(p);
    }
}

void YEnvelope::Exchange(YXmlExchange& exchange, bool normalize) {
    ScopedLock hold(Lock, true, exchange.Loading());
    YXmlNode& node = *exchange.Node;
    if (exchange.Saving()) {
        // A save owns these keys: what an earlier save left goes first.
        for (const YHashedName* key : {&kAssignable, &kPreset, &kMode, &kDrawingMode, &kSnapX, &kSnapY, &kUnitsX, &kUnitsY,
                                       &kMinX, &kMinY, &kMaxX, &kMaxY})
            node.RemoveAttribute(*key);
        if (!Assignable) WriteInt8(node, kAssignable, 0);
        // An untouched two-point line is stored as one number. The mode, snap and unit settings
        // tested here have no place in that form, and loading a preset sets them to their
        // defaults.
        if (!(OptionBits & StoreRanges) && Count() == 2 && Mode == ModeNormal && !SnapToGridX && !SnapToGridY &&
            OverrideUnitsX == 0 && OverrideUnitsY == 0) {
            const EnvelopePoint& a = Point(0);
            const EnvelopePoint& b = Point(1);
            const int32_t codeA = LevelCode(a.Y, MinY, MaxY), codeB = LevelCode(b.Y, MinY, MaxY);
            // Compact only when a reload (ResetToLine) gives these very points back.
            if (std::abs(a.X - MinX) < 1e-8 && std::abs(b.X - MaxX) < 1e-8 && Zero(a.CurvatureX) && Zero(a.Curvature) &&
                Zero(a.SmoothX1) && Zero(a.SmoothX2) && a.Type == PointMode2 && a.SmoothingType == 0 &&
                (a.Flags & ~Selected) == kLineFlags && Zero(b.SmoothX1) && Zero(b.SmoothX2) && b.SmoothingType == 0 &&
                (b.Flags & ~Selected) == kLineFlags && codeA >= 0 && codeB >= 0) {
                for (YXmlNode* child : ChildrenNamed(node, "Point")) node.RemoveChild(child, false);
                // Two bits per level: from bottom (0) to top (2) gives 0 + 4 * 2 = 8. Loading
                // takes 8 & 3 = 0 and (8 >> 2) & 3 = 2 and gets the same levels back.
                WriteInt32(node, kPreset, codeA + 4 * codeB);
                return;
            }
        }
        WriteText(node, kMode, kModeNames.Text(Mode >= 0 && Mode < 3 ? Mode : ModeNormal));
        if (SnapToGridX) WriteInt8(node, kSnapX, 1);
        if (SnapToGridY) WriteInt8(node, kSnapY, 1);
        if (OverrideUnitsX != 0) WriteInt32(node, kUnitsX, OverrideUnitsX);
        if (OverrideUnitsY != 0) WriteInt32(node, kUnitsY, OverrideUnitsY);
        if (OptionBits & StoreRanges) {
            // The limits left out are the defaults 0 and 1 that loading fills in.
            if (!Zero(MinX)) WriteDouble(node, kMinX, MinX);
            if (!Zero(MinY)) WriteDouble(node, kMinY, MinY);
            if (!Zero(MaxX - 1)) WriteDouble(node, kMaxX, MaxX);
            if (!Zero(MaxY - 1)) WriteDouble(node, kMaxY, MaxY);
        }
        ExchangePoints(exchange, "Point", true);
        return;
    }

    Assignable = ReadBool(node, kAssignable, true);
    if (node.HasAttribute(kPreset)) {
        const int32_t v = node.GetAttribute().ToInt();
        DeletePoints();
        BumpStamp();
        // The preset holds levels and not values, so they take on this envelope's own range: code
        // 8 in a range of 0 to 10 runs from 0 to 10.
        ResetToLine(LevelOf(v & 3, MinY, MaxY), LevelOf((v >> 2) & 3, MinY, MaxY));
        Mode = ModeNormal;
        OverrideUnitsX = OverrideUnitsY = 0;
        SnapToGridX = SnapToGridY = false;
    } else {
        Mode = LookUp(node, kMode, FindMode, ModeNormal, ModeNormal);
        // This key overrides Mode when both are present, so a save has to remove it or the newly
        // written mode would be ignored.
        if (node.HasAttribute(kDrawingMode)) Mode = node.GetAttribute().ToBool() ? ModeDrawing : ModeNormal;
        SnapToGridX = ReadBool(node, kSnapX, false);
        SnapToGridY = ReadBool(node, kSnapY, false);
        OverrideUnitsX = ReadInt(node, kUnitsX, 0);
        OverrideUnitsY = ReadInt(node, kUnitsY, 0);
        if (OptionBits & StoreRanges) {
            MinX = ReadDouble(node, kMinX, 0);
            MinY = ReadDouble(node, kMinY, 0);
            MaxX = ReadDouble(node, kMaxX, 1);
            MaxY = ReadDouble(node, kMaxY, 1);
        }
        ExchangePoints(exchange, "Point", true);
        if (!(OptionBits & StoreRanges) && IsPresetDocument(node)) {
            // The points are scaled from the document's range to this envelope's: with a stored X
            // range of 0 to 2 and an own range of 0 to 1, an X of 0.5 becomes 0.25. A missing
            // limit falls back to the envelope's own, so without any of them the points keep their
            // positions.
            const double sMinX = ReadDouble(node, kMinX, MinX), sMaxX = ReadDouble(node, kMaxX, MaxX);
            const double sMinY = ReadDouble(node, kMinY, MinY), sMaxY = ReadDouble(node, kMaxY, MaxY);
            // An axis whose stored range has no width is left as it is.
            const bool mapX = std::abs(sMaxX - sMinX) >= 1e-10, mapY = std::abs(sMaxY - sMinY) >= 1e-10;
            for (EnvelopePoint* p : Points) {
                if (mapX) p->X = (MaxX - MinX) * (p->X - sMinX) * (1 / (sMaxX - sMinX)) + MinX;
                if (mapY) p->Y = (MaxY - MinY) * (p->Y - sMinY) * (1 / (sMaxY - sMinY)) + MinY;
            }
        }
    }
    if (normalize) {
        NormalizePoints();
        // An evaluation that uses the cache reads position, curvature and smoothing from it, so
        // entries left from the previous points would bend the loaded ones.
        for (int32_t i = 0; i < std::min(Count(), kCacheSize); ++i) PointCache[i] = Point(i);
        BumpStamp();
    }
    // Drops repeated points, keeping the first: three equal points in a row become one. Points at
    // the same place with different fixed axes stay. Envelopes with a point cache are left out
    // because evaluation matches cache entries to points by index, which a removal would shift.
    if (!(OptionBits & UsePointCache)) {
        for (int32_t i = 0; i + 1 < Count(); ++i) {
            while (i + 1 < Count()) {
                const EnvelopePoint& a = Point(i);
                const EnvelopePoint& b = Point(i + 1);
                if (std::abs(a.X - b.X) < 1e-10 && std::abs(a.Y - b.Y) < 1e-10 &&
                    (a.Flags & (FixedX | FixedY)) == (b.Flags & (FixedX | FixedY)))
                    RemovePointAt(i + 1, false, true);
                else break;
            }
        }
    }
    // The points may have changed since the last bump, and a curve built from this envelope
    // notices that only through the stamp.
    BumpStamp();
}

}  // namespace veltrane::audio
