/*
 * Stores equaliser presets, turns them to and from text and merges imported bands. The preset
 * list, the chosen index and the band list each have their own settings row. loadPagelist reads
 * through readEqRow and hands the text to decode, which sets aside the entries it cannot read;
 * savePagelist writes those back after the presets. The stored index counts entries of the stored
 * array, so it needs pageIndex before it is used on the decoded pages.
 */
#include "store/playback/eq_presets.h"

#include "database/manager/database.h"
#include "database/parse.h"
#include "entity/record_json.h"
#include "quillon/util/setting_keys/playback.h"
#include "quillon/util/logger.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

void logEqUnreadable(const QString &error, const QString &text)
{
    EntityLog::audioStore().severe(MyLogItem(QStringLiteral("json 解析错误"), {error, text}));
}

// None stands both for an absent row and for a failed read; *failed tells them apart. It points
// into the caller's frame, so the caller must await this before that frame ends.
QCoro::Task<std::optional<QString>> readEqRow(qint64 key, bool *failed)
{
    if (!WvnDataBase::isOpen()) {
        *failed = true;
        co_return std::nullopt;
    }
    const QList<qint64> keys{key};
    const auto rows = co_await WvnDataBase::singletion().gets(keys);
    *failed = !rows;
    co_return rows && !rows->isEmpty() ? WvnParse_c::value(rows->first()) : std::nullopt;
}

} // namespace

MyEQConfigPage_c MyEQConfigPage_c::fromJson(const Json &j)
{
    if (!j.is_object())
        throw Json::type_error::create(302, std::string("type must be object, but is ") + j.type_name(), &j);
    MyEQConfigPage_c p;
    p.name = JsonHelper::str(j, "name", p.name);
    p.depict = JsonHelper::str(j, "depict", p.depict);
    // The bands are JSON inside a JSON string and are parsed a second time: {"list":"[]"} is a
    // preset without bands, while {"list":[]} throws.
    const auto it = j.find("list");
    if (it == j.end() || !it->is_string())
        throw Json::type_error::create(302, std::string("\"list\" must be text, but is ")
                                                + (it == j.end() ? "missing" : it->type_name()), &j);
    const Json bands = JsonHelper::parse(QString::fromStdString(it->get<std::string>()));
    if (bands.is_array())
        for (const Json &b : bands)
            p.list << MyEQConfigItem_c::fromJson(b);
    return p;
}

Json MyEQConfigPage_c::toJson() const
{
    Json bands = Json::array();
    for (const MyEQConfigItem_c &b : list)
        bands.push_back(b.toJson());
    Json j = Json::object();
    j["name"] = name;
    j["depict"] = depict;
    j["list"] = JsonHelper::dumpString(bands);
    return j;
}

QList<MyEQConfigPage_c> MyEQConfigPage_c::builtIn()
{
    MyEQConfigPage_c p;
    p.name = QStringLiteral("自定义预设");
    for (double f : {31.0, 62.0, 250.0, 1000.0, 2000.0, 4000.0, 8000.0})
        p.list << band(f, 0);
    return {p};
}

double MyEQConfigPage_c::clampGain(double gain)
{
    return std::clamp(gain, minGain, maxGain);
}

MyEQConfigItem_c MyEQConfigPage_c::band(double frequency, double gain)
{
    MyEQConfigItem_c b;
    b.centerFrequency = frequency;
    b.gain = gain;
    return b;
}

QString MyEQConfigPage_c::exportText(const QList<MyEQConfigItem_c> &bands)
{
    QString text;
    // Two decimals are kept, so finer values are rounded. Seven bands give lines of three, three
    // and one, in a form parseImport reads back.
    for (int i = 0; i < bands.size(); ++i) {
        text += QStringLiteral("%1/%2; ").arg(bands[i].centerFrequency, 0, 'f', 2).arg(bands[i].gain, 0, 'f', 2);
        if (i % 3 == 2)
            text += u'\n';
    }
    return text;
}

QList<QPair<double, double>> MyEQConfigPage_c::parseImport(const QString &text)
{
    // A pair needs an end mark, which is a semicolon, white space or the end of the text:
    // "62.00/-3.50;" gives 62 and -3.5, while "1000/5dB" gives nothing. Captures 1 and 3 are the
    // complete numbers, 2 and 4 just their fractions.
    static const QRegularExpression pair(QStringLiteral(R"((\d+(\.\d*)?)[/:,=]([+-]?\d+(\.\d*)?)(;|\s+|\r|\n|$))"));
    QList<QPair<double, double>> pairs;
    auto it = pair.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        bool okF = false;
        bool okG = false;
        const double f = m.captured(1).toDouble(&okF);
        const double g = m.captured(3).toDouble(&okG);
        // a run of digits too long for a double
        if (!okF || !okG || !std::isfinite(f) || !std::isfinite(g))
            continue;
        pairs.append({f, clampGain(g)});
    }
    return pairs;
}

void MyEQConfigPage_c::mergeBands(QList<MyEQConfigItem_c> &bands, const QList<QPair<double, double>> &pairs)
{
    if (pairs.isEmpty())
        return;
    // Taken in turn, a pair stops at the first band whose frequency is not below its
    // own. A band put in before stops no later pair sooner than the band after it
    // would, so each pair's place follows from the old bands alone: the first of them
    // where the highest frequency so far reaches the pair's.
    const qsizetype n = bands.size();
    // A running maximum cannot fall even when the bands are out of order, and lower_bound needs
    // that. For bands 62, 31, 250 it is 62, 62, 250.
    std::vector<double> highest(static_cast<size_t>(n));
    double run = -std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < n; ++i) {
        if (bands[i].centerFrequency > run)
            run = bands[i].centerFrequency;
        highest[size_t(i)] = run;
    }
    struct Added {
        qsizetype before; // the old band it goes before; n: the end
        double frequency;
        double gain;
    };
    std::vector<Added> added;
    for (const auto &[frequency, gain] : pairs) {
        // With bands 31, 62, 250 the pair 100/2 gets at = 2 and goes before 250, while 62/1 gets
        // at = 1 and changes that band's gain. A frequency above them all gets at = n.
        const qsizetype at = std::lower_bound(highest.begin(), highest.end(), frequency) - highest.begin();
        if (at < n && bands[at].centerFrequency == frequency)
            bands[at].gain = gain;
        else
            added.push_back({at, frequency, gain});
    }
    if (added.empty())
        return;
    // before each old band the new ones ascend; of one frequency the last pair's gain stays
    std::stable_sort(added.begin(), added.end(), [](const Added &a, const Added &b) {
        return a.before != b.before ? a.before < b.before : a.frequency < b.frequency;
    });
    QList<MyEQConfigItem_c> out;
    out.reserve(n + qsizetype(added.size()));
    size_t k = 0;
    // Runs one step past the last old band, for the pairs that go at the end.
    for (qsizetype i = 0; i <= n; ++i) {
        for (; k < added.size() && added[k].before == i; ++k) {
            // Stable sorting left pairs of equal frequency in their given order, so skipping all
            // but the last of them makes 100/1 followed by 100/4 a single band of gain 4.
            if (k + 1 < added.size() && added[k + 1].before == i && added[k + 1].frequency == added[k].frequency)
                continue;
            out << band(added[k].frequency, added[k].gain);
        }
        if (i < n)
            out << bands[i];
    }
    bands = std::move(out);
}

MyEQPageListRead_c MyEQPageListRead_c::decode(const QString &text)
{
    MyEQPageListRead_c r;
    if (text.isEmpty())
        return r;
    Json all;
    try {
        all = JsonHelper::parse(text);
    } catch (const std::exception &e) {
        r.state = State::Unreadable;
        r.error = EntityLog::what(e);
        logEqUnreadable(r.error, text);
        return r;
    }
    if (!all.is_array()) {
        r.state = State::Unreadable;
        r.error = QStringLiteral("not a list of presets");
        return r;
    }
    r.state = State::Read;
    // one bad preset must not cost the others: it is kept as it is stored
    for (int i = 0; i < int(all.size()); ++i) {
        try {
            r.pages << MyEQConfigPage_c::fromJson(all[i]);
        } catch (const std::exception &e) {
            const QString entry = JsonHelper::dump(all[i]);
            if (r.error.isEmpty())
                r.error = EntityLog::what(e);
            logEqUnreadable(EntityLog::what(e), entry);
            // kept and keptAt grow together, so equal positions in them belong to one entry. The
            // error field holds the first failure; later ones are found in the log.
            r.kept << entry;
            r.keptAt << i;
        }
    }
    return r;
}

qint64 MyEQPageListRead_c::pageIndex(qint64 storedIndex) const
{
    // With keptAt 1 and 3, stored 4 gives 2, stored 2 gives 1 and stored 3 gives 0. The range is
    // not checked: -1 stays -1, so the caller has to test the result against pages.
    if (keptAt.contains(storedIndex))
        return 0;
    qint64 shift = 0;
    for (int at : keptAt)
        shift += at < storedIndex ? 1 : 0;
    return storedIndex - shift;
}

QCoro::Task<MyEQPageListRead_c> MyEQConfigPage_c::loadPagelist()
{
    bool failed = false;
    auto reading = readEqRow(WvnSettingKey::EQPageList, &failed);
    const std::optional<QString> text = co_await reading;
    // Without this branch a failed read would reach decode as empty text and be reported as
    // Missing.
    if (failed) {
        MyEQPageListRead_c r;
        r.state = MyEQPageListRead_c::State::Unreadable;
        r.error = QStringLiteral("the settings could not be read");
        co_return r;
    }
    co_return MyEQPageListRead_c::decode(text.value_or(QString()));
}

QCoro::Task<std::optional<qint64>> MyEQConfigPage_c::loadEQPageIndex()
{
    bool failed = false;
    auto reading = readEqRow(WvnSettingKey::EQPageIndex, &failed);
    const std::optional<QString> text = co_await reading;
    // Stays false without a row, and "2.5" fails the conversion too. The result is then none and
    // not 0, which is a valid index.
    bool ok = false;
    const qint64 index = text ? text->toLongLong(&ok) : 0;
    co_return ok ? std::optional<qint64>(index) : std::nullopt;
}

QCoro::Task<bool> MyEQConfigPage_c::savePagelist(QList<MyEQConfigPage_c> pages, QStringList kept)
{
    Json all = Json::array();
    for (const MyEQConfigPage_c &p : pages)
        all.push_back(p.toJson());
    // Kept entries move to the end, so after a save the presets have the same places in the row as
    // in pages: [A, bad, B] becomes [A, B, bad] and B goes from 2 to 1. An index stored earlier
    // may then name another entry.
    for (const QString &entry : kept)
        all.push_back(JsonHelper::parse(entry));
    auto writing = WvnDataBase::setSingle(JsonHelper::dump(all), WvnSettingKey::EQPageList);
    co_return co_await writing;
}

QCoro::Task<bool> MyEQConfigPage_c::saveEQPageIndex(int index)
{
    auto writing = WvnDataBase::setSingle(QString::number(index), WvnSettingKey::EQPageIndex);
    co_return co_await writing;
}

QCoro::Task<bool> MyEQConfigPage_c::saveEQlist(QList<MyEQConfigItem_c> bands)
{
    // The array itself is stored here, unlike the "list" of toJson, where it is wrapped as text.
    Json all = Json::array();
    for (const MyEQConfigItem_c &b : bands)
        all.push_back(b.toJson());
    auto writing = WvnDataBase::setSingle(JsonHelper::dump(all), WvnSettingKey::EQList);
    co_return co_await writing;
}
