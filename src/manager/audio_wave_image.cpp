/*
 * Counts the drawn pixels of a picture column by column and carries the result to and from JSON.
 * init() needs height and width set beforehand, since they bound its loops. toJson() and
 * fromJson() mirror each other, and the text forms go through them.
 */
#include "manager/audio_wave_image.h"

#include "entity/record_json.h"
#include "quillon/util/json.h"
#include "quillon/util/logger.h"
#include "quillon/util/parse.h"

#include <algorithm>
#include <stdexcept>

void WvnAudioWaveImage_c::init(const uchar *rgba, qsizetype stride)
{
    // A negative width gives an empty list, and the inner loop then has nothing to visit.
    list = QList<qint64>(qMax(width, 0), 0);
    for (int y = 0; y < height; ++y) {
        const uchar *row = rgba + stride * y;
        for (int x = 0; x < width; ++x) {
            const uchar *p = row + 4 * x;
            // OR-ing the four bytes gives 0 just when all are 0, so opaque black (0, 0, 0, 255)
            // counts as drawn.
            if (p[0] | p[1] | p[2] | p[3])
                ++list[x];
        }
    }
    // Starting at 1 keeps maxPoint at 1 for a blank picture.
    maxPoint = 1;
    for (qint64 v : list)
        maxPoint = std::max(maxPoint, v);
}

Json WvnAudioWaveImage_c::toJson() const
{
    Json j = Json::object();
    if (list.isEmpty())
        return j;
    j["height"] = height;
    j["width"] = width;
    Json values = Json::array();
    for (qint64 v : list)
        values.push_back(v);
    j["list"] = std::move(values);
    j["maxPoint"] = maxPoint;
    return j;
}

QString WvnAudioWaveImage_c::toJsonStr() const
{
    return JsonHelper::dump(toJson());
}

WvnAudioWaveImage_c WvnAudioWaveImage_c::fromJson(const Json &map)
{
    WvnAudioWaveImage_c w;
    w.height = int(JsonHelper::integer(map, "height", 0));
    w.width = int(JsonHelper::integer(map, "width", 0));
    // A missing or null list leaves the waveform empty, which is how the {} from toJson() reads
    // back.
    if (auto it = map.find("list"); it != map.end() && !it->is_null()) {
        if (!it->is_array())
            throw std::runtime_error("\"list\" is not an array");
        w.list.reserve(qsizetype(it->size()));
        for (const Json &e : *it) {
            if (e.is_number_integer()) {
                w.list.push_back(e.get<qint64>());
                continue;
            }
            // anything else goes through the kit's lenient integer reader
            const QVariant v = e.is_string() ? QVariant(e.get<QString>()) : QVariant(JsonHelper::dump(e));
            // A number such as 3.5 arrives here as its JSON text, a string as its own content.
            w.list += MyParse_c::parseListDynamicToInt({v});
        }
    }
    w.maxPoint = JsonHelper::integer(map, "maxPoint", 1);
    return w;
}

WvnAudioWaveImage_c WvnAudioWaveImage_c::fromJsonStr(const QString &text)
{
    return RecordJson::readObjectText<WvnAudioWaveImage_c>(text, &WvnAudioWaveImage_c::fromJson,
        [&text](const std::exception &e) {
            MyLogger::global().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::what(e), text}));
        });
}
