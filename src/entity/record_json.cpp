/*
 * Gives the record readers their loggers and their strict decoding of JSON texts. Each logger is a
 * function-local static, so it is built on first use and the returned reference stays good until
 * the program exits. Decoding throws both for bad syntax and for a top level of the wrong kind, so
 * a caller needs one catch for the two.
 */
#include "entity/record_json.h"
#include "quillon/util/logger.h"

namespace EntityLog {

const MyLogger &playlistStore()
{
    static const MyLogger l(QStringLiteral("PlaylistStore"));
    return l;
}

const MyLogger &scriptStore()
{
    static const MyLogger l(QStringLiteral("ScriptStore"));
    return l;
}

const MyLogger &userStore()
{
    static const MyLogger l(QStringLiteral("UserStore"));
    return l;
}

const MyLogger &lyricStore()
{
    static const MyLogger l(QStringLiteral("LyricStore"));
    return l;
}

const MyLogger &webdavStore()
{
    static const MyLogger l(QStringLiteral("WebdavStore"));
    return l;
}

const MyLogger &audioStore()
{
    static const MyLogger l(QStringLiteral("AudioStore"));
    return l;
}

const MyLogger &srcStore()
{
    static const MyLogger l(QStringLiteral("SrcStore"));
    return l;
}

const MyLogger &settingStore()
{
    static const MyLogger l(QStringLiteral("SettingStore"));
    return l;
}

QString what(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

QString whatWithoutInput(const std::exception &e)
{
    QString text = what(e);
    // The JSON library puts this marker before the input it quotes, so the cut keeps the position
    // and drops the quote. A message without the marker is returned whole.
    const qsizetype cut = text.indexOf(QLatin1String("; last read:"));
    return cut < 0 ? text : text.left(cut);
}

} // namespace EntityLog

namespace RecordJson {

Json parseObject(const QString &text)
{
    Json j = JsonHelper::parse(text);
    if (!j.is_object())
        throw std::runtime_error("not a JSON object");
    return j;
}

Json parseArray(const QString &text)
{
    Json j = JsonHelper::parse(text);
    if (!j.is_array())
        throw std::runtime_error("not a JSON array");
    return j;
}

} // namespace RecordJson
