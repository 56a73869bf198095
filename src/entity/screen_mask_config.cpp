/*
 * Reads, writes and limits the settings of the screen mask. Decoding from text goes through the
 * shared tolerant reader, so a bad text ends in the defaults and a log entry.
 */
#include "entity/screen_mask_config.h"

#include "entity/record_json.h"
#include "quillon/util/parse.h"
#include "quillon/util/logger.h"

#include <cmath>

ScreenMaskConfig_c ScreenMaskConfig_c::fromJson(const Json &map)
{
    ScreenMaskConfig_c c;
    c.enable = JsonHelper::boolean(map, "enable", false);
    c.color = MyParse_c::parseString2Color(JsonHelper::optStr(map, "color")).value_or(QColor::fromRgba(0xFF000000));
    const auto o = map.find("opacity");
    // A missing or null opacity keeps the member's default of 0.5.
    if (o != map.end() && !o->is_null()) {
        if (!o->is_number())
            throw Json::type_error::create(302, std::string("opacity must be a number, but is ") + o->type_name(), &*o);
        c.opacity = o->get<double>();
    }
    return c;
}

ScreenMaskConfig_c ScreenMaskConfig_c::fromJsonStr(const QString &text)
{
    return RecordJson::readObjectText<ScreenMaskConfig_c>(text, &ScreenMaskConfig_c::fromJson,
        [&text](const std::exception &e) {
            static const MyLogger log(QStringLiteral("PluginsStore"));
            log.severe(MyLogItem(QStringLiteral("json解析错误"), {EntityLog::what(e), text}));
        });
}

Json ScreenMaskConfig_c::toJson() const
{
    Json j = Json::object();
    j["enable"] = enable;
    j["color"] = MyParse_c::parseColor2String(color);
    j["opacity"] = opacity;
    return j;
}

void ScreenMaskConfig_c::setOpacity(double value)
{
    // NaN needs its own test: it compares false with everything, so it would otherwise reach the
    // else branch and be stored. As examples, -1 gives 0, 0.3 stays, and 0.9 gives 0.7.
    if (std::isnan(value) || value <= 0)
        opacity = 0;
    else
        opacity = value >= maxOpacity ? maxOpacity : value;
}
