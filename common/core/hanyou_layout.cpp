#include "common/core/hanyou_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

HanyouRect Rect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return HanyouRect{x, y, w, h};
}

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal text of a value that is a bound (or 0): whole numbers without a
// fraction, others with the digits a single-precision number carries.
std::string NumberText(double value)
{
    char text[64];
    if (value == std::trunc(value) && std::fabs(value) < 2147483648.0) {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    } else {
        std::snprintf(text, sizeof text, "%.7g", value);
    }
    return text;
}

}  // namespace

HanyouLayout HanyouLayoutCal(const HanyouLayoutInput& in)
{
    HanyouLayout out = {};
    const int32_t rowSuu = std::clamp(in.rowSuu, 1, kHanyouRowMax);

    // The widest caption of each kind sets where that kind's control starts.
    int32_t wC = 0;
    int32_t wR = 0;
    int32_t wT = 0;
    for (int32_t i = 0; i < rowSuu; ++i) {
        const HanyouLayoutRow& r = in.rows[i];
        if (r.kind == kHanyouKindCheck) {
            wC = std::max(wC, r.captionWidth);
        } else if (r.kind == kHanyouKindRadio) {
            wR = std::max(wR, r.captionWidth);
        } else if (r.kind == kHanyouKindNumber) {
            wT = std::max(wT, r.captionWidth);
        }
    }

    // Width: the title row, then each row in turn; a wider row makes the
    // window that row's width plus 20.
    int32_t width = 0;
    auto widen = [&width](int32_t rowWidth) {
        if (rowWidth > width) {
            width = rowWidth + 20;
        }
    };
    widen(in.titleWidth + kHanyouMargin);
    for (int32_t i = 0; i < rowSuu; ++i) {
        switch (in.rows[i].kind) {
        case kHanyouKindCheck:
            widen(20 + wC + kHanyouBoxWidth);
            break;
        case kHanyouKindRadio:
            widen(20 + wR + kHanyouBoxWidth);
            break;
        case kHanyouKindNumber:
            widen(30 + wT + kHanyouTrackbarWidth + kHanyouNumberWidth + kHanyouArrowWidth);
            break;
        default:
            break;
        }
    }
    width = std::max(width, kHanyouMinWidth);
    out.buttonWidth = static_cast<int32_t>(static_cast<float>(width - kHanyouMargin) / 2.0f - 5.0f);
    int32_t height = kHanyouTop + rowSuu * kHanyouRowPitch + kHanyouButtonRowHeight + 40;

    for (int32_t i = 0; i < rowSuu; ++i) {
        const HanyouLayoutRow& r = in.rows[i];
        const int32_t y = kHanyouTop + kHanyouRowPitch * i;
        HanyouRowPlace& p = out.rows[i];
        // Eight pixels a byte, as the System font's letters are wide; a
        // wider font still gets its whole caption on one line.
        p.caption = Rect(kHanyouMargin, y + 2, std::max(r.captionBytes * 8, r.captionWidth), kHanyouControlHeight);
        p.check = Rect(20 + wC, y, kHanyouBoxWidth, kHanyouControlHeight);
        p.radio = Rect(20 + wR, y, kHanyouBoxWidth, kHanyouControlHeight);
        p.trackbar = Rect(20 + wT, y, kHanyouTrackbarWidth, 25);
        p.number = Rect(220 + wT, y, kHanyouNumberWidth, kHanyouControlHeight);
        p.arrows = Rect(320 + wT, y - 2, kHanyouArrowWidth, 30);
        p.showCheck = r.kind == kHanyouKindCheck;
        p.showRadio = r.kind == kHanyouKindRadio;
        p.showNumber = r.kind == kHanyouKindNumber;
    }

    out.ok = Rect(9, height - 80, out.buttonWidth, kHanyouButtonRowHeight);
    out.cancel = Rect(width / 2, height - 80, out.buttonWidth, kHanyouButtonRowHeight);

    if (in.pictureWidth > 0 && in.pictureHeight > 0) {
        out.showPicture = true;
        height = std::max(height, in.pictureHeight + 130);
        out.note = Rect(width - 10, 2, in.pictureWidth, 30);
        out.picture = Rect(width - 10, 32, in.pictureWidth, in.pictureHeight);
        width += in.pictureWidth;
    }
    out.width = width;
    out.height = height;
    return out;
}

HanyouNumber HanyouNumberRead(const char* text)
{
    HanyouNumber n = {0.0, false};
    if (text == nullptr) {
        return n;
    }
    const char* p = text;
    while (Blank(*p)) {
        ++p;
    }
    const char* start = p;
    if (*p == '+' || *p == '-') {
        ++p;
    }
    bool digits = false;
    while (Digit(*p)) {
        digits = true;
        ++p;
    }
    if (*p == '.') {
        ++p;
        while (Digit(*p)) {
            digits = true;
            ++p;
        }
    }
    if (!digits) {
        return n;
    }
    const char* end = p;
    while (Blank(*p)) {
        ++p;
    }
    // The span is only sign, digits and a point: strtod reads it as the
    // runtime's reader does, to the last bit.
    n.value = std::strtod(std::string(start, static_cast<std::size_t>(end - start)).c_str(), nullptr);
    n.plain = *p == '\0';
    return n;
}

std::string HanyouValueClamp(const char* text, float lower, float upper)
{
    const double lo = std::min(lower, upper);
    const double hi = std::max(lower, upper);
    const HanyouNumber n = HanyouNumberRead(text);
    if (n.plain && n.value >= lo && n.value <= hi) {
        return text;
    }
    return NumberText(std::clamp(n.value, lo, hi));
}

int32_t HanyouWhole(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

HanyouPoint HanyouPlaceOnScreen(int32_t left, int32_t top, int32_t w, int32_t h, const HanyouRect& work)
{
    auto inside = [](int64_t at, int64_t size, int64_t from, int64_t length) {
        // Past the far edge first, then the near one, which wins.
        if (at + size > from + length) at = from + length - size;
        if (at < from) at = from;
        return static_cast<int32_t>(at);
    };
    return HanyouPoint{inside(left, w, work.x, work.w), inside(top, h, work.y, work.h)};
}

bool HanyouValueChecked(const char* valueText)
{
    return valueText != nullptr && valueText[0] == '1' && valueText[1] == '\0';
}
