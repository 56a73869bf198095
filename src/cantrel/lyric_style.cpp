/*
 * Converts four lyric display styles to and from JSON and keeps their numbers within limits.
 * Reading starts from a default-built style, and small typed readers overwrite just the members
 * the JSON holds; a member of the wrong type throws. Reading does not clamp: the setters do, and
 * limited() runs a copy through them, so call it when a style may come from stored or foreign
 * values. Writing mirrors reading key by key, with enums stored as integer codes, so a change to a
 * key or code has to be made on both sides.
 */
#include "cantrel/lyric_style.h"

#include "entity/record_json.h"
#include "quillon/store/theme_store_base.h"
#include "quillon/util/logger.h"

#include <algorithm>
#include <string>

namespace {

// Builds the JSON library's own type_error (302 is its id for a wrong type), so callers handle it
// like an error from get(). A string under fontSize reads "fontSize: type must be a number, but is
// string".
[[noreturn]] void typeError(const Json &v, const char *key, const char *wanted)
{
    throw Json::type_error::create(
        302, std::string(key) + ": type must be " + wanted + ", but is " + v.type_name(), &v);
}

// The member, or null for a missing key.
const Json &memberOrNull(const Json &j, const char *key)
{
    // Static because a reference to it is returned and must outlive the call.
    static const Json null;
    // find() gives end() on a value that isn't an object too, so such a value reads as if every
    // key were missing.
    const auto it = j.find(key);
    return it == j.end() ? null : *it;
}

// A real may come without its fraction: 50 reads as 50.0, not as a broken record.
void readReal(const Json &j, const char *key, double &out)
{
    const Json &v = memberOrNull(j, key);
    // A missing key and an explicit null look the same here, and both leave the caller's default
    // in out.
    if (v.is_null())
        return;
    if (!v.is_number())
        typeError(v, key, "a number");
    out = v.get<double>();
}

// Takes JSON true and false only: 0, 1 or "true" throws instead of being converted.
void readBool(const Json &j, const char *key, bool &out)
{
    const Json &v = memberOrNull(j, key);
    if (v.is_null())
        return;
    if (!v.is_boolean())
        typeError(v, key, "boolean");
    out = v.get<bool>();
}

void readIntegerMember(const Json &j, const char *key, qint64 &out)
{
    const Json &v = memberOrNull(j, key);
    if (v.is_null())
        return;
    // The test is on the JSON type, not the value: 2 passes, while 2.0 is stored as a float and
    // throws.
    if (!v.is_number_integer())
        typeError(v, key, "an integer");
    out = v.get<qint64>();
}

void readColor(const Json &j, const char *key, MyArgb &out)
{
    const Json &v = memberOrNull(j, key);
    if (v.is_null())
        return;
    if (!v.is_number_integer())
        typeError(v, key, "an integer");
    // Read as 64 bits because opaque colours don't fit a signed 32-bit integer: 0xFF000000 is
    // 4278190080. An unsigned value above the signed 64-bit range turns negative here and is
    // refused below.
    const qint64 argb = v.get<qint64>();
    if (argb < 0 || argb > 0xFFFFFFFFLL)
        typeError(v, key, "an ARGB colour");
    out = quint32(argb);
}

// A code: an integer; an unknown code keeps the default.
std::optional<qint64> readCode(const Json &j, const char *key)
{
    const Json &v = memberOrNull(j, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_number_integer())
        typeError(v, key, "an integer");
    return v.get<qint64>();
}

// Codes 1, 10 and 20 are the ones shadowCode writes. A missing code becomes 0, which has no case,
// so it ends in default like an unknown one and out keeps its value.
void readShadow(const Json &j, MyTextShadowStyle_e &out)
{
    switch (readCode(j, "textShadowStyle").value_or(0)) {
    case 1: out = MyTextShadowStyle_e::None; break;
    case 10: out = MyTextShadowStyle_e::BlackShadow; break;
    case 20: out = MyTextShadowStyle_e::LightShimmer; break;
    default: break;
    }
}

// Inverse of readShadow; the numbers are spelled out so that reordering the enum can't change what
// is written.
int shadowCode(MyTextShadowStyle_e s)
{
    switch (s) {
    case MyTextShadowStyle_e::None: return 1;
    case MyTextShadowStyle_e::BlackShadow: return 10;
    case MyTextShadowStyle_e::LightShimmer: return 20;
    }
    // Reached only by a value outside the three enumerators, which is then written as BlackShadow.
    return 10;
}

void readAlign(const Json &j, const char *key, MyTextAlign_e &out)
{
    switch (readCode(j, key).value_or(0)) {
    case 1: out = MyTextAlign_e::Start; break;
    case 2: out = MyTextAlign_e::Center; break;
    case 3: out = MyTextAlign_e::End; break;
    default: break;
    }
}

// Inverse of readAlign for its three codes. Any other alignment is written as null, which
// readAlign treats as missing, so it comes back as the style's default.
Json alignJson(MyTextAlign_e a)
{
    switch (a) {
    case MyTextAlign_e::Start: return 1;
    case MyTextAlign_e::Center: return 2;
    case MyTextAlign_e::End: return 3;
    default: return nullptr;
    }
}

Json colorJson(const MyArgb &c)
{
    // Both branches are made Json because the conditional needs one common type. An unset colour
    // becomes null, which readColor skips.
    return c ? Json(qint64(*c)) : Json(nullptr);
}

// Fixes the type to double so that the setters can pass integer limits; std::clamp itself can't
// deduce one type from a double and an int. lo must not exceed hi.
double clamp(double v, double lo, double hi)
{
    return std::clamp(v, lo, hi);
}

// Shared by the fromJsonStr methods. The callback logs the exception's message together with the
// raw text, so a broken record can be seen in the log.
template<class T> T readText(const QString &text)
{
    return RecordJson::readObjectText<T>(text, &T::fromJson, [&](const std::exception &e) {
        MyThemeStoreBase::mylog().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::what(e), text}));
    });
}

} // namespace

// Codes are the enumerator values plus one, so inserting or reordering enumerators changes the
// meaning of codes already written.
int CantrelOverlayType_c::toCode(CantrelOverlayType_e kind)
{
    return int(kind) + 1;
}

std::optional<CantrelOverlayType_e> CantrelOverlayType_c::toEnum(qint64 code)
{
    // Checked before the cast, since a cast would accept any number: 1 gives the enumerator of
    // value 0, 4 that of value 3, and 0 or 5 gives none.
    if (code < 1 || code > 4)
        return std::nullopt;
    return CantrelOverlayType_e(code - 1);
}

// ---------------------------------------------------------------- barrage

void CantrelBarrageStyle_c::setFontSize(std::optional<double> v) { fontSize = v ? clamp(*v, 9, 120) : 50; }
// No value resets to 1; a given value is held to ±700, so 900 becomes 700.
void CantrelBarrageStyle_c::setOffsetTime(std::optional<double> v) { offsetTime = v ? clamp(*v, -700, 700) : 1; }
void CantrelBarrageStyle_c::setHBarrageHeight(double v) { hBarrageHight = clamp(v, 0.05, 1); }
void CantrelBarrageStyle_c::setHBarrageDy(double v) { hBarrageDy = clamp(v, 0, 1); }

// Works on a copy and leaves this style alone. The fields are plain numbers, so the setters' "no
// value" defaults never apply here. vBarrageHight and vBarrageDy are copied as they are.
CantrelBarrageStyle_c CantrelBarrageStyle_c::limited() const
{
    CantrelBarrageStyle_c r = *this;
    r.setFontSize(fontSize);
    r.setOffsetTime(offsetTime);
    r.setHBarrageHeight(hBarrageHight);
    r.setHBarrageDy(hBarrageDy);
    return r;
}

// Values are taken as stored: a fontSize of 500 stays 500 until limited() brings it to 120. A
// wrong type throws out of the whole read, so no half-read style is returned.
CantrelBarrageStyle_c CantrelBarrageStyle_c::fromJson(const Json &j)
{
    CantrelBarrageStyle_c s;
    readReal(j, "fontSize", s.fontSize);
    readColor(j, "fontColor", s.fontColor);
    readColor(j, "selectFontColor", s.selectFontColor);
    readReal(j, "vBarrageHight", s.vBarrageHight);
    readReal(j, "vBarrageDy", s.vBarrageDy);
    readReal(j, "hBarrageHight", s.hBarrageHight);
    readReal(j, "hBarrageDy", s.hBarrageDy);
    readBool(j, "isBlod", s.isBlod);
    readBool(j, "showTranslate", s.showTranslate);
    readShadow(j, s.textShadowStyle);
    readReal(j, "offsetTime", s.offsetTime);
    return s;
}

CantrelBarrageStyle_c CantrelBarrageStyle_c::fromJsonStr(const QString &text)
{
    return readText<CantrelBarrageStyle_c>(text);
}

// Keys must match fromJson's letter for letter, odd spellings included; a key that differs reads
// as missing and silently gives the default.
Json CantrelBarrageStyle_c::toJson() const
{
    Json j = Json::object();
    j["fontSize"] = fontSize;
    j["fontColor"] = colorJson(fontColor);
    j["selectFontColor"] = colorJson(selectFontColor);
    j["vBarrageHight"] = vBarrageHight;
    j["vBarrageDy"] = vBarrageDy;
    j["hBarrageHight"] = hBarrageHight;
    j["hBarrageDy"] = hBarrageDy;
    j["isBlod"] = isBlod;
    j["showTranslate"] = showTranslate;
    j["textShadowStyle"] = shadowCode(textShadowStyle);
    j["offsetTime"] = offsetTime;
    return j;
}

// ---------------------------------------------------------------- status bar

void CantrelStatuBarStyle_c::setFontSize(std::optional<double> v) { fontSize = v ? clamp(*v, 9, 120) : 36; }
// No value resets to 0 here, unlike the 1 of the barrage and desktop styles.
void CantrelStatuBarStyle_c::setOffsetTime(std::optional<double> v) { offsetTime = v ? clamp(*v, -700, 700) : 0; }
void CantrelStatuBarStyle_c::setHBarrageDyPx(double v) { hBarrageDyPx = clamp(v, 0, 70); }
void CantrelStatuBarStyle_c::setVBarrageDyPx(double v) { vBarrageDyPx = clamp(v, 0, 70); }
// A fraction from 0 to 1, unlike the two Px offsets above, which go up to 70.
void CantrelStatuBarStyle_c::setHBarrageDx(double v) { hBarrageDx = clamp(v, 0, 1); }
void CantrelStatuBarStyle_c::setVBarrageDx(double v) { vBarrageDx = clamp(v, 0, 1); }
void CantrelStatuBarStyle_c::setWidthPercent(double v) { widthPercent = clamp(v, 0, 1); }

// Covers each real-valued field of this style; colours, flags and the shadow are copied unchanged.
CantrelStatuBarStyle_c CantrelStatuBarStyle_c::limited() const
{
    CantrelStatuBarStyle_c r = *this;
    r.setFontSize(fontSize);
    r.setOffsetTime(offsetTime);
    r.setHBarrageDyPx(hBarrageDyPx);
    r.setVBarrageDyPx(vBarrageDyPx);
    r.setHBarrageDx(hBarrageDx);
    r.setVBarrageDx(vBarrageDx);
    r.setWidthPercent(widthPercent);
    return r;
}

CantrelStatuBarStyle_c CantrelStatuBarStyle_c::fromJson(const Json &j)
{
    CantrelStatuBarStyle_c s;
    readReal(j, "fontSize", s.fontSize);
    readColor(j, "fontColor", s.fontColor);
    readReal(j, "hBarrageDyPx", s.hBarrageDyPx);
    readReal(j, "vBarrageDyPx", s.vBarrageDyPx);
    readReal(j, "hBarrageDx", s.hBarrageDx);
    readReal(j, "vBarrageDx", s.vBarrageDx);
    readReal(j, "widthPercent", s.widthPercent);
    readBool(j, "showTranslate", s.showTranslate);
    readBool(j, "hideWhenPause", s.hideWhenPause);
    readBool(j, "isBlod", s.isBlod);
    readShadow(j, s.textShadowStyle);
    readReal(j, "offsetTime", s.offsetTime);
    return s;
}

CantrelStatuBarStyle_c CantrelStatuBarStyle_c::fromJsonStr(const QString &text)
{
    return readText<CantrelStatuBarStyle_c>(text);
}

Json CantrelStatuBarStyle_c::toJson() const
{
    Json j = Json::object();
    j["fontSize"] = fontSize;
    j["fontColor"] = colorJson(fontColor);
    j["hBarrageDyPx"] = hBarrageDyPx;
    j["vBarrageDyPx"] = vBarrageDyPx;
    j["hBarrageDx"] = hBarrageDx;
    j["vBarrageDx"] = vBarrageDx;
    j["widthPercent"] = widthPercent;
    j["showTranslate"] = showTranslate;
    j["hideWhenPause"] = hideWhenPause;
    j["isBlod"] = isBlod;
    j["textShadowStyle"] = shadowCode(textShadowStyle);
    j["offsetTime"] = offsetTime;
    return j;
}

// ---------------------------------------------------------------- desktop

void CantrelDesktopStyle_c::setFontSize(std::optional<double> v) { fontSize = v ? clamp(*v, 9, 120) : 51; }
void CantrelDesktopStyle_c::setOffsetTime(std::optional<double> v) { offsetTime = v ? clamp(*v, -700, 700) : 1; }
void CantrelDesktopStyle_c::setHWidth(double v) { hWidth = clamp(v, 0.1, 1); }
// The explicit qint64 is needed because the limits are int literals. 0 becomes 1, 12 becomes 7,
// and no value gives 2.
void CantrelDesktopStyle_c::setLyricNum(std::optional<qint64> v) { lyricNum = v ? std::clamp<qint64>(*v, 1, 7) : 2; }

// Limits just these four; the offsets and vWidth keep whatever they held.
CantrelDesktopStyle_c CantrelDesktopStyle_c::limited() const
{
    CantrelDesktopStyle_c r = *this;
    r.setFontSize(fontSize);
    r.setOffsetTime(offsetTime);
    r.setHWidth(hWidth);
    r.setLyricNum(lyricNum);
    return r;
}

CantrelDesktopStyle_c CantrelDesktopStyle_c::fromJson(const Json &j)
{
    CantrelDesktopStyle_c s;
    readReal(j, "fontSize", s.fontSize);
    readColor(j, "fontColor", s.fontColor);
    readColor(j, "selectFontColor", s.selectFontColor);
    readReal(j, "vBarrageDy", s.vBarrageDy);
    readReal(j, "hBarrageDy", s.hBarrageDy);
    readReal(j, "vBarrageDx", s.vBarrageDx);
    readReal(j, "hBarrageDx", s.hBarrageDx);
    readReal(j, "vWidth", s.vWidth);
    readReal(j, "hWidth", s.hWidth);
    readIntegerMember(j, "lyricNum", s.lyricNum);
    readBool(j, "isLocked", s.isLocked);
    readBool(j, "enableMuiltLine", s.enableMuiltLine);
    readBool(j, "isBlod", s.isBlod);
    readBool(j, "showTranslate", s.showTranslate);
    readBool(j, "showAppendInfo", s.showAppendInfo);
    readBool(j, "hideWhenPause", s.hideWhenPause);
    readBool(j, "hideWhenInMusicWarp", s.hideWhenInMusicWarp);
    readAlign(j, "textAlign", s.textAlign);
    readAlign(j, "appendInfoTextAlign", s.appendInfoTextAlign);
    // A missing code counts as 1, the enumerator of value 0. An unknown code gives LeftToRight and
    // not the style's own default, unlike the shadow and alignment readers.
    const auto direction = readCode(j, "direction").value_or(1);
    s.direction = direction >= 1 && direction <= 4 ? MyDirection_e(direction - 1) : MyDirection_e::LeftToRight;
    readShadow(j, s.textShadowStyle);
    readReal(j, "offsetTime", s.offsetTime);
    return s;
}

CantrelDesktopStyle_c CantrelDesktopStyle_c::fromJsonStr(const QString &text)
{
    return readText<CantrelDesktopStyle_c>(text);
}

Json CantrelDesktopStyle_c::toJson() const
{
    Json j = Json::object();
    j["fontSize"] = fontSize;
    j["fontColor"] = colorJson(fontColor);
    j["selectFontColor"] = colorJson(selectFontColor);
    j["vBarrageDy"] = vBarrageDy;
    j["hBarrageDy"] = hBarrageDy;
    j["vBarrageDx"] = vBarrageDx;
    j["hBarrageDx"] = hBarrageDx;
    j["vWidth"] = vWidth;
    j["hWidth"] = hWidth;
    j["lyricNum"] = lyricNum;
    j["isLocked"] = isLocked;
    j["enableMuiltLine"] = enableMuiltLine;
    j["isBlod"] = isBlod;
    j["showTranslate"] = showTranslate;
    j["showAppendInfo"] = showAppendInfo;
    j["hideWhenPause"] = hideWhenPause;
    j["hideWhenInMusicWarp"] = hideWhenInMusicWarp;
    j["textAlign"] = alignJson(textAlign);
    j["appendInfoTextAlign"] = alignJson(appendInfoTextAlign);
    // Undoes the minus one in fromJson; codes stay within the accepted 1 to 4 only while the
    // enumerators run from 0 to 3.
    j["direction"] = int(direction) + 1;
    j["textShadowStyle"] = shadowCode(textShadowStyle);
    j["offsetTime"] = offsetTime;
    return j;
}

// ---------------------------------------------------------------- scrolling list

void CantrelScrollStyle_c::setFontSize(std::optional<double> v) { fontSize = v ? clamp(*v, 21, 150) : 60; }
// Limited independently of fontSize, so the selected line may end up smaller than the others.
void CantrelScrollStyle_c::setSelectFontSize(std::optional<double> v) { selectFontSize = v ? clamp(*v, 21, 150) : 75; }
void CantrelScrollStyle_c::setItemLinePadding(std::optional<double> v) { itemLinePadding = v ? clamp(*v, 0, 500) : 50; }

CantrelScrollStyle_c CantrelScrollStyle_c::limited() const
{
    CantrelScrollStyle_c r = *this;
    r.setFontSize(fontSize);
    r.setSelectFontSize(selectFontSize);
    r.setItemLinePadding(itemLinePadding);
    return r;
}

CantrelScrollStyle_c CantrelScrollStyle_c::fromJson(const Json &j)
{
    CantrelScrollStyle_c s;
    readReal(j, "fontSize", s.fontSize);
    readReal(j, "selectFontSize", s.selectFontSize);
    readColor(j, "fontColor", s.fontColor);
    readColor(j, "selectFontColor", s.selectFontColor);
    readReal(j, "itemLinePadding", s.itemLinePadding);
    readBool(j, "enableMuiltLine", s.enableMuiltLine);
    readBool(j, "isBlod", s.isBlod);
    readBool(j, "isBlodSelect", s.isBlodSelect);
    readShadow(j, s.textShadowStyle);
    // Codes other than 1 to 3 leave the default alignment.
    readAlign(j, "textAlign", s.textAlign);
    return s;
}

CantrelScrollStyle_c CantrelScrollStyle_c::fromJsonStr(const QString &text)
{
    return readText<CantrelScrollStyle_c>(text);
}

Json CantrelScrollStyle_c::toJson() const
{
    Json j = Json::object();
    j["fontSize"] = fontSize;
    j["selectFontSize"] = selectFontSize;
    j["fontColor"] = colorJson(fontColor);
    j["selectFontColor"] = colorJson(selectFontColor);
    j["itemLinePadding"] = itemLinePadding;
    j["enableMuiltLine"] = enableMuiltLine;
    j["isBlod"] = isBlod;
    j["isBlodSelect"] = isBlodSelect;
    j["textShadowStyle"] = shadowCode(textShadowStyle);
    j["textAlign"] = alignJson(textAlign);
    return j;
}
