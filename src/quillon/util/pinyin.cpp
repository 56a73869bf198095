#include "quillon/util/pinyin.h"

#include <QHash>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <memory>
#include <mutex>

namespace {

struct Converter {
    std::mutex mutex;
    std::unique_ptr<icu::Transliterator> trans;
    QHash<char16_t, std::optional<QString>> cache;

    Converter()
    {
        UErrorCode status = U_ZERO_ERROR;
        trans.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            trans.reset();
    }

    QString run(const QString &text)
    {
        if (!trans)
            return text;
        icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        trans->transliterate(u);
        return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
    }
};

Converter &converter()
{
    static Converter c;
    return c;
}

bool isHan(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(UChar32(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

} // namespace

namespace Pinyin {

std::optional<QString> ofHan(char16_t c)
{
    if (c < 0x2E80 || QChar::isSurrogate(c))
        return std::nullopt;
    auto &conv = converter();
    std::lock_guard lock(conv.mutex);
    auto it = conv.cache.constFind(c);
    if (it != conv.cache.constEnd())
        return *it;
    std::optional<QString> result;
    if (isHan(c)) {
        QString spelled = conv.run(QString(QChar(c))).trimmed().toLower();
        if (!spelled.isEmpty() && spelled.front().unicode() >= u'a' && spelled.front().unicode() <= u'z')
            result = spelled;
    }
    conv.cache.insert(c, result);
    return result;
}

QString ofText(const QString &text)
{
    auto &conv = converter();
    std::lock_guard lock(conv.mutex);
    return conv.run(text);
}

} // namespace Pinyin
